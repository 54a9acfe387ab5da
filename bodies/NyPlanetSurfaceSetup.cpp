// Surface set-up of a planet (also of its sea and cloud layers and of a star):
// the height samples, the six quadtree roots and the six cube-face pictures.
#include "bodies/NyPlanet.h"

#include "support/CImage.h"
#include "support/DataPaths.h"
#include "terrain/CubeFace.h"
#include "terrain/CubeImageTexels.h"
#include "terrain/NyQuadtree.h"
#include "terrain/ProceduralHeights.h"

#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>

#include <algorithm>
#include <cstdio>

namespace {

int nextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Textures need a current context; without one (tests, batch tools) the
// picture keeps its pixels and gets its texture the first time it is uploaded
// with a context.
void uploadIfPossible(CImage& image, int mode)
{
    if (QOpenGLContext::currentContext())
        image.upload(mode);
}

} // namespace

std::vector<float> NyPlanet::proceduralHeights(int size) const
{
    return ::proceduralHeights(size, reliefHeight);
}

void NyPlanet::buildSurface(const std::string& heightImagePath, bool complete, int textureSize)
{
    const int logN = log2Floor(patchSize);
    const int logF = log2Floor(faceResolution);

    if (heightfieldSamples) {
        // A sea layer shows its planet's samples at the planet's texture size.
        heightfieldSize = heightfieldWidth = heightfieldHeight = textureSize;
        heightfieldLevel = logN + logF - log2Floor(textureSize);
    } else {
        CImage image;
        const bool loaded = !heightImagePath.empty() && image.load(heightImagePath, false) && image.pixels
            && image.width > 0 && image.height > 0;
        if (loaded) {
            const int W = image.width;
            const int H = image.height;
            heightfieldWidth = W;
            heightfieldHeight = H;
            heightfieldSize = 1 << log2Floor(H);
            heightfieldLevel = logN + logF - log2Floor(heightfieldSize);
            const int bytes = std::max(1, static_cast<int>(image.bitsPerPixel / 8));
            const std::size_t count = static_cast<std::size_t>(W) * H;
            std::shared_ptr<float[]> samples(new float[count]);

            // Holes of an incomplete image become sea floor: procedural relief
            // pushed at least 10 m below sea level. The field covers the whole
            // picture, also one taller than wide.
            std::vector<float> holeRelief;
            int holeSide = 0;
            if (!complete) {
                holeSide = nextPowerOfTwo(std::max(W, H));
                holeRelief = proceduralHeights(holeSide);
            }
            for (int row = 0; row < H; ++row) {
                for (int column = 0; column < W; ++column) {
                    const std::size_t k = static_cast<std::size_t>(row) * W + column;
                    const double A = image.pixels[k * bytes];
                    double value;
                    if (complete)
                        value = (A / 128.0 - 1.0) * reliefHeight;
                    else if (A > 0.0)
                        value = A / 256.0 * reliefHeight;
                    else
                        value = -10.0 - std::fabs(holeRelief[static_cast<std::size_t>(row) * holeSide + column]);
                    samples[k] = static_cast<float>(value);
                }
            }
            heightfieldSamples = std::move(samples);
        } else {
            heightfieldWidth = heightfieldHeight = heightfieldSize = textureSize;
            heightfieldLevel = logN + logF - log2Floor(textureSize);
            const std::vector<float> field = proceduralHeights(textureSize);
            std::shared_ptr<float[]> samples(new float[std::max<std::size_t>(field.size(), 1)]);
            std::copy(field.begin(), field.end(), samples.get());
            heightfieldSamples = std::move(samples);
        }
        image.release();
    }

    const std::int32_t F = faceResolution;
    for (int f = 0; f < CubeFace::count; ++f) {
        faceRoots[f].reset();
        const CubeFace cube = CubeFace::forFace(f, F);
        faceRoots[f] = std::make_unique<NyQuadtree>(f, F / 2, F / 2, logF, this);
        faceRoots[f]->initRoot(cube.centre, cube.axis1, cube.axis2);
        buildCubeImage(f, cube.centre, cube.axis1, cube.axis2);
        faceAxis1[f] = cube.axis1;
        faceAxis2[f] = cube.axis2;
    }
    if (F > 0) {
        for (int f = 0; f < CubeFace::count; ++f) {
            faceAxis1[f] = {faceAxis1[f].x / F, faceAxis1[f].y / F, faceAxis1[f].z / F};
            faceAxis2[f] = {faceAxis2[f].x / F, faceAxis2[f].y / F, faceAxis2[f].z / F};
        }
    }
}

void NyPlanet::buildCubeImage(int face, const Vector3i& centre, const Vector3i& axis1, const Vector3i& axis2)
{
    if (face < 0 || face >= CubeFace::count)
        return;
    char path[512];
    std::snprintf(path, sizeof path, "Data/cubemaps/%scube%02d.jpg", name.c_str(), face);
    if (cubeImages[face])
        return;

    const int t = std::clamp(heightfieldSize, 1, 1024);
    auto* image = new CImage();
    cubeImages[face] = image;
    const int level = log2Floor(faceResolution);
    const TexelColour colourAt = [this, level](const Vector3i& cell) {
        const double h = cellHeight(cell.x, cell.y, cell.z, level, 0.0);
        return cellColour(h, cell.x, cell.y, cell.z);
    };

    if (type == Clouds) {
        // Clouds are cheap to compute and carry alpha, which the JPEG cache cannot.
        if (unsigned char* pixels = image->allocate(t, t, GL_RGBA))
            computeCubeTexels(pixels, t, 4, centre, axis1, axis2, colourAt);
    } else if (!image->load(path, false)) {
        if (unsigned char* pixels = image->allocate(t, t, GL_RGB)) {
            computeCubeTexels(pixels, t, 3, centre, axis1, axis2, colourAt);
            // A fresh tree has no cache folder yet; make it so the next start
            // finds the pictures.
            // An installed world's cache goes to the user's folder, never
            // into the installation.
            const QString cache = writableDataFile(QString::fromLocal8Bit(path));
            QDir().mkpath(QFileInfo(cache).path());
            image->writeJPEG(cache.toLocal8Bit().constData(), 80);
        }
    }
    uploadIfPossible(*image, 5);
}
