#include "support/TextureFiles.h"

#include "support/CImage.h"

GLuint loadTextureFile(const std::string& path)
{
    CImage image;
    const bool glass = path.find("glass") != std::string::npos;
    if (!image.load(path, glass)) {
        image.release();
        return 0;
    }
    image.upload(1);
    // Take the texture out of the picture so releasing the picture keeps it alive.
    const GLuint texture = image.textureId;
    image.textureId = 0;
    image.release();
    return texture;
}
