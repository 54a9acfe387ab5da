// Surface set-up of a planet (also of its sea and cloud layers and of a star):
// the height samples, the six quadtree roots and the six cube-face pictures.
#include "bodies/LoadingAnswer.h"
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
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <string>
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

// The body's name as a cache file name: only letters, digits, space, '-' and
// '_' survive, so a name can neither climb out of the cache folder nor name
// another one. A name that had to be changed or shortened gets a hash of the
// whole name, so two different bodies do not share a picture.
std::string cacheFileName(const std::string& name)
{
    constexpr std::size_t kKept = 48;
    std::string safe;
    bool changed = name.empty() || name.size() > kKept;
    for (const char ch : name.substr(0, kKept)) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) && c < 128)
            safe += ch;
        else if (ch == ' ' || ch == '-' || ch == '_')
            safe += ch;
        else {
            safe += '_';
            changed = true;
        }
    }
    if (changed) {
        std::uint32_t hash = 2166136261u; // FNV-1a
        for (const char ch : name)
            hash = (hash ^ static_cast<unsigned char>(ch)) * 16777619u;
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%08x", hash);
        safe += suffix;
    }
    return safe;
}

} // namespace

// A cached face is used only when it is exactly what would be computed now:
// t x t colour pixels. A damaged, cut or foreign picture is recomputed (and
// the cache file rewritten).
static bool loadCachedCubeImage(CImage& image, const char* path, int t)
{
    // The cache is read back only from where this world writes it. Another
    // data folder may hold a picture of the same body name made by another
    // world (a body of the same name with other maps): that one is no cache
    // of this body.
    const std::string own = writableDataFile(std::string(path));
    if (!QFileInfo::exists(QString::fromStdString(own))) {
        qWarning("Can't open image %s\n", path);
        return false;
    }
    if (!image.load(own.c_str(), false))
        return false;
    if (image.width == t && image.height == t && image.format == GL_RGB)
        return true;
    qWarning("%s: cached cube picture is %d x %d, expected %d x %d; computed again", path, image.width, image.height, t,
             t);
    image.release();
    image.clear();
    return false;
}

std::string NyPlanet::cubeCachePath(int face) const
{
    return cubeCachePathOf(name, face);
}

std::string NyPlanet::cubeCachePathOf(const std::string& bodyName, int face)
{
    char file[32];
    std::snprintf(file, sizeof file, "cube%02d.jpg", face);
    return "Data/cubemaps/" + cacheFileName(bodyName) + file;
}

std::vector<float> NyPlanet::proceduralHeights(int size) const
{
    return ::proceduralHeights(size, reliefHeight);
}

void NyPlanet::buildSurface(const std::string& heightImagePath, bool complete, int textureSize)
{
    builds.cancel();
    const int logN = log2Floor(patchSize);
    const int logF = log2Floor(faceResolution);

    if (heightfieldSamples) {
        // A sea layer shows its planet's samples at the planet's texture size.
        heightfieldSize = heightfieldWidth = heightfieldHeight = textureSize;
        heightfieldLevel = logN + logF - log2Floor(textureSize);
    } else {
        CImage image;
        bool loaded = !heightImagePath.empty() && image.load(heightImagePath, false) && image.pixels &&
            image.width > 0 && image.height > 0;
        // One sample per side gives no relief to interpolate, only a level of
        // detail arithmetic that runs below zero.
        if (loaded && (image.width < 2 || image.height < 2)) {
            qWarning("%s: a height picture of %d x %d pixels is too small (2 x 2 at least); "
                     "procedural heights are used",
                     heightImagePath.c_str(), image.width, image.height);
            loaded = false;
        }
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
            const auto width = static_cast<std::size_t>(W);
            const auto height = static_cast<std::size_t>(H);
            const auto side = static_cast<std::size_t>(holeSide);
            for (std::size_t row = 0; row < height; ++row) {
                for (std::size_t column = 0; column < width; ++column) {
                    const std::size_t k = row * width + column;
                    const double A = image.pixels[k * static_cast<std::size_t>(bytes)];
                    double value;
                    if (complete)
                        value = (A / 128.0 - 1.0) * reliefHeight;
                    else if (A > 0.0)
                        value = A / 256.0 * reliefHeight;
                    else
                        value = -10.0 - std::fabs(holeRelief[row * side + column]);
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
    if (cubeImages[face])
        return;
    const std::string cachePath = cubeCachePath(face);
    const char* path = cachePath.c_str();

    const int t = std::clamp(heightfieldSize, 1, 1024);
    cubeImages[face] = SharedImage::make();
    CImage* image = cubeImages[face];
    const int level = log2Floor(faceResolution);
    const TexelColour colourAt = [this, level](const Vector3i& cell) {
        const double h = cellHeight(cell.x, cell.y, cell.z, level, 0.0);
        return cellColour(h, cell.x, cell.y, cell.z);
    };

    if (type == Clouds) {
        // Clouds are cheap to compute and carry alpha, which the JPEG cache cannot.
        if (unsigned char* pixels = image->allocate(t, t, GL_RGBA))
            computeCubeTexels(pixels, t, 4, centre, axis1, axis2, colourAt);
    } else if (!loadCachedCubeImage(*image, path, t)) {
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
        // A large face takes a while to compute and write: the window answers
        // between faces, not only between bodies.
        LoadingAnswer::answer();
    }
    uploadIfPossible(*image, 5);
}
