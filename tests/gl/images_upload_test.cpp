// Pictures turned into textures in a real context: the parameters of each upload mode, the
// levels of the fading chain as OpenGL holds them, ownership of pixels and texture names, and
// the multitexture entry points.
#include "app/OffscreenGL.h"
#include "support/CImage.h"
#include "support/GLExtensions.h"
#include "support/TextureFiles.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include <vector>

namespace {

// Fixture owning a 64 × 64 offscreen context, which has to be current before any texture call in
// these tests.
struct Upload : ::testing::Test {
    OffscreenGL gl{64, 64};

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        gl.makeCurrent();
        // Drains errors left by context creation or by earlier tests, so each later glGetError
        // check sees only what its own test caused.
        while (glGetError() != GL_NO_ERROR) { }
    }

    // Allocates a picture and fills every byte with (i * 37 + i / 97) % 256, so neighbouring
    // texels differ and each mipmap level gets its own data. The byte count follows bitsPerPixel:
    // at 24 bits, 32 × 16 gives 1536 bytes.
    static CImage patterned(int width, int height, GLenum format)
    {
        CImage image;
        image.allocate(width, height, format);
        const std::size_t bytes = std::size_t(width) * height * image.bitsPerPixel / 8;
        for (std::size_t i = 0; i < bytes; ++i)
            image.pixels[i] = static_cast<unsigned char>((i * 37 + i / 97) % 256);
        return image;
    }

    // Queries one property of one mip level of the texture bound to GL_TEXTURE_2D; value starts at
    // 0, so a failed query reads as 0.
    static GLint levelParameter(int level, GLenum name)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        return value;
    }

    static GLint parameter(GLenum name)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
};

TEST_F(Upload, ModesSetWrapAndFiltersAndFreePixels)
{
    // Each case pairs an upload mode with the wrap it must set and the keepPixels flag. Every case
    // expects a mipmapped minification filter and a 16-wide level 1.
    struct Case {
        int mode;
        GLint wrap;
        bool keep;
    } cases[] = {
        {1, GL_REPEAT, false},
        {2, GL_REPEAT, true},
        {4, GL_REPEAT, false},
        {5, GL_CLAMP_TO_EDGE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CImage image = patterned(32, 16, GL_RGB);
        image.keepPixels = c.keep;
        image.upload(c.mode);
        ASSERT_NE(image.textureId, 0u);
        // Whether upload keeps the CPU copy follows keepPixels alone, whatever the mode.
        EXPECT_EQ(image.pixels != nullptr, c.keep);

        glBindTexture(GL_TEXTURE_2D, image.textureId);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), c.wrap);
        EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), c.wrap);
        EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 32);
        EXPECT_EQ(levelParameter(1, GL_TEXTURE_WIDTH), 16);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        // The name is read before release so glIsTexture can test it afterwards.
        const GLuint name = image.textureId;
        image.release();
        EXPECT_FALSE(glIsTexture(name));
        EXPECT_EQ(image.pixels, nullptr);
    }
}

TEST_F(Upload, FadingLevelsReachOpenGLAsComputed)
{
    CImage image = patterned(256, 256, GL_RGBA);
    // The expected levels are computed before upload, because upload without keepPixels frees
    // image.pixels, as the first test checks.
    const auto expected = fadingMipmapLevels(GL_RGBA, 256, 256, image.pixels);
    image.upload(4);
    glBindTexture(GL_TEXTURE_2D, image.textureId);
    // Pack alignment 1 makes glGetTexImage write rows tightly, the same size as want.pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A 256-wide texture has levels 1 to 8 (128 down to 1). expected starts at level 1, so level L
    // is entry L - 1.
    for (int level = 1; level <= 8; ++level) {
        SCOPED_TRACE(level);
        const MipLevel& want = expected[std::size_t(level - 1)];
        // ASSERT stops the level before got is sized from a level of another size.
        ASSERT_EQ(levelParameter(level, GL_TEXTURE_WIDTH), want.width);
        std::vector<unsigned char> got(want.pixels.size());
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
        EXPECT_EQ(got, want.pixels);
    }
    image.release();
}

TEST_F(Upload, NonSquareFadingTextureIsComplete)
{
    // 256 x 32 stops at 8 x 1. A black picture drawn 1:1 must come out black; an incomplete
    // mipmap chain would switch texturing off and leave the quad white.
    CImage image;
    image.allocate(256, 32, GL_LUMINANCE);
    // 256 * 32 bytes is one byte per luminance texel.
    std::fill(image.pixels, image.pixels + 256 * 32, 0);
    image.upload(4);

    // With identity matrices, the quad's corners at -1 and 1 cover the whole 64 × 64 viewport.
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // A grey background tells a black textured quad apart from both the background and a white
    // untextured one.
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, image.textureId);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS); // 64 x 64 pixels showing 64 x 8 texels: magnified, level 0
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(0.25f, 0);
    glVertex2f(1, -1);
    glTexCoord2f(0.25f, 0.25f);
    glVertex2f(1, 1);
    glTexCoord2f(0, 0.25f);
    glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glFinish();

    const QImage frame = gl.grab();
    // A red value below 16 at the centre shows the black texels were sampled.
    EXPECT_LT(qRed(frame.pixel(32, 32)), 16);
    image.release();
}

TEST_F(Upload, IntensityPicturesUpload)
{
    // Intensity pictures take the same upload path; the check is that this raises no GL error and
    // gives a 16-wide level 0.
    CImage image = patterned(16, 16, GL_INTENSITY);
    image.upload(1);
    glBindTexture(GL_TEXTURE_2D, image.textureId);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 16);
    image.release();
}

TEST_F(Upload, TextureFileOutlivesItsPicture)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("skin.bmp").toStdString();
    QImage skin(8, 8, QImage::Format_RGB32);
    skin.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(skin.save(QString::fromStdString(path), "BMP"));

    // The caller owns the returned name and deletes it itself; the loaded picture is gone by then.
    const GLuint texture = loadTextureFile(path);
    ASSERT_NE(texture, 0u);
    EXPECT_TRUE(glIsTexture(texture));
    glBindTexture(GL_TEXTURE_2D, texture);
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 8);
    glDeleteTextures(1, &texture);
}

// The texture of a shared picture lives until its last owner lets go (a sea
// layer keeps drawing with its planet's pictures while either is alive); a
// picture with one owner goes with it.
TEST_F(Upload, PictureTexturesGoWithTheirLastOwner)
{
    SharedImage planet = SharedImage::make();
    *planet.get() = patterned(4, 4, GL_RGB);
    planet->upload(1);
    const GLuint name = planet->textureId;
    ASSERT_TRUE(glIsTexture(name));
    {
        // The copy shares ownership, so resetting planet leaves the texture alive until sea leaves
        // the block.
        SharedImage sea = planet;
        planet.reset();
        EXPECT_EQ(planet.get(), nullptr);
        EXPECT_TRUE(glIsTexture(name)) << "the sea still draws with it";
    }
    EXPECT_FALSE(glIsTexture(name));

    GLuint alone = 0;
    {
        // A single owner: leaving the block deletes the picture and, with it, its texture.
        ImagePtr image(new CImage{});
        *image = patterned(4, 4, GL_RGB);
        image->upload(1);
        alone = image->textureId;
        ASSERT_TRUE(glIsTexture(alone));
    }
    EXPECT_FALSE(glIsTexture(alone));
}

TEST_F(Upload, MultitextureEntryPointsSwitchUnits)
{
    // The glx entry points are called only after loadMultitexture succeeds.
    ASSERT_TRUE(loadMultitexture());
    EXPECT_TRUE(glx::multitexture);
    EXPECT_GE(glx::maxTextureUnits, 3); // planets draw with three units
    glx::activeTexture(GL_TEXTURE1_ARB);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE1_ARB);
    glx::clientActiveTexture(GL_TEXTURE2_ARB);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE2_ARB);
    // Both units go back to 0, so later GL code in this context starts from the default unit.
    glx::activeTexture(GL_TEXTURE0_ARB);
    glx::clientActiveTexture(GL_TEXTURE0_ARB);
}

} // namespace
