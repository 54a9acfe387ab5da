// The model's three passes drawn offscreen: which mesh lands in which pass,
// skins the right way up, glass blended over what lies behind, nothing drawn
// while the lists compile, and the same picture whatever state was left.
#include "app/OffscreenGL.h"
#include "objects/MilkshapeModel.h"
#include "objects/Ms3dWriter.h"
#include "scene/C3DCamera.h"
#include "support/GLState.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// A quad of two triangles from (x0, y0) to (x1, y1) in the z = 0 plane, facing
// +z, texture t = 1 along its top edge.
void addQuad(ModelData& m, float x0, float y0, float x1, float y1, int material)
{
    const int base = static_cast<int>(m.vertices.size());
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        ModelVertex v;
        v.location = {x, y, 0.0f};
        m.vertices.push_back(v);
    }
    ModelMesh mesh;
    mesh.materialIndex = material;
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const float s[4] = {0, 1, 1, 0}, t[4] = {0, 0, 1, 1};
    for (const auto& tri : corners) {
        ModelTriangle triangle;
        for (int c = 0; c < 3; ++c) {
            triangle.vertexIndices[c] = base + tri[c];
            triangle.vertexNormals[c] = {0, 0, 1};
            triangle.s[c] = s[tri[c]];
            triangle.t[c] = t[tri[c]];
        }
        mesh.triangleIndices.push_back(static_cast<int>(m.triangles.size()));
        m.triangles.push_back(triangle);
    }
    m.meshes.push_back(mesh);
}

ModelMaterial skin(const char* file)
{
    ModelMaterial m;
    m.ambient = m.diffuse = m.specular = {1, 1, 1, 1};
    m.emissive = {0, 0, 0, 1};
    m.textureFile = file;
    return m;
}

struct ModelDraw : ::testing::Test {
    OffscreenGL gl{320, 240};
    QTemporaryDir dir;
    MilkshapeModel model;
    C3DCamera camera;

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid()) << "no offscreen OpenGL";
        ASSERT_TRUE(dir.isValid());
        gl.makeCurrent();

        // Ordinary skin: red in its upper half, yellow in its lower half.
        QImage ordinary(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ordinary.setPixel(x, y, y < 4 ? qRgb(255, 0, 0) : qRgb(255, 255, 0));
        QImage metal(8, 8, QImage::Format_RGB32);
        metal.fill(qRgb(0, 255, 0));
        // Glass: the lower-left pixel is the clear reference; the rest sits 128
        // away from it, so it is half opaque.
        QImage glass(8, 8, QImage::Format_RGB32);
        glass.fill(qRgb(0, 0, 128));
        glass.setPixel(0, 7, qRgb(0, 0, 0));
        const QString d = dir.path() + "/";
        ASSERT_TRUE(ordinary.save(d + "paint.bmp", "BMP"));
        ASSERT_TRUE(metal.save(d + "chrome_envmap.bmp", "BMP"));
        ASSERT_TRUE(glass.save(d + "canopy_glass.bmp", "BMP"));

        ModelData m;
        addQuad(m, -3, -1, -1, 1, 0);
        addQuad(m, -1, -1, 1, 1, 1);
        addQuad(m, 1, -1, 3, 1, 2);
        addQuad(m, -1, 1.5f, 1, 2.5f, -1); // no material: plain colour
        m.materials = {skin("C:\\art\\paint.bmp"), skin("chrome_envmap.bmp"), skin("canopy_glass.bmp")};
        const std::vector<std::uint8_t> bytes = writeMs3d(m);
        std::ofstream(d.toStdString() + "quads.ms3d", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(model.load(d.toStdString(), "quads.ms3d"));
        for (const ModelMaterial& material : model.materials)
            ASSERT_NE(material.texture, 0u) << material.textureFile;
        model.setSize(6.0); // its own size: scale 1

        camera.position = Vector3d(0, 0, 10);
        glViewport(0, 0, 320, 240);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-4, 4, -3, 3, 1, 100);
        glMatrixMode(GL_MODELVIEW);
        // Lit by a full ambient light alone: the white materials show their
        // skins' colours unchanged.
        const GLfloat full[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, full);
    }

    void frame()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        model.draw(&camera);
        glFinish();
    }
    // Colour of the last frame at model coordinates (x, y), read from the
    // framebuffer itself (its alpha never reaches the screen).
    static QColor at(double x, double y)
    {
        GLubyte rgb[3];
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(static_cast<int>((x + 4) / 8 * 320), static_cast<int>((y + 3) / 6 * 240), 1, 1, GL_RGB,
                     GL_UNSIGNED_BYTE, rgb);
        return QColor(rgb[0], rgb[1], rgb[2]);
    }
};

TEST_F(ModelDraw, FirstDrawCompilesTheListsThenEveryPassShows)
{
    frame();
    EXPECT_EQ(at(-2, 0.5), QColor(0, 0, 0));
    EXPECT_NE(model.passLists[0], 0u);
    EXPECT_NE(model.passLists[1], 0u);
    EXPECT_NE(model.passLists[2], 0u);

    frame();
    // Pass 0: the skin the right way up, and the bare mesh in the plain colour.
    EXPECT_EQ(at(-2, 0.5), QColor(255, 0, 0));
    EXPECT_EQ(at(-2, -0.5), QColor(255, 255, 0));
    EXPECT_EQ(at(0, 2), QColor(255, 255, 255));
    // Pass 1: the reflection map.
    EXPECT_EQ(at(0, 0), QColor(0, 255, 0));
    // Pass 2: half-transparent glass over black.
    const QColor glass = at(2, 0);
    EXPECT_EQ(glass.red(), 0);
    EXPECT_EQ(glass.green(), 0);
    EXPECT_NEAR(glass.blue(), 64, 3);
    // Outside the model nothing is drawn.
    EXPECT_EQ(at(-3.5, -2.5), QColor(0, 0, 0));
}

TEST_F(ModelDraw, ScaleMatrixSizesTheModel)
{
    model.setSize(3.0); // half its own size
    frame();
    frame();
    EXPECT_EQ(at(-1.0, 0.25), QColor(255, 0, 0));
    EXPECT_EQ(at(-2.0, 0.25), QColor(0, 0, 0));
}

// Whatever the passes before left, the model draws the same; its lists end in
// the state its draw named (the shadow stays true: nothing generated, unit 0
// textured), and the reflections' texture matrix is reset.
TEST_F(ModelDraw, DrawsOverAnyStateAndLeavesItsOwn)
{
    GLState left;
    left.cullFace = true; // the quads face the camera counter-clockwise
    left.depthFunc = GL_NEVER;
    left.alphaTest = true;
    left.alphaFunc = GL_NEVER;
    left.colourMaterial = true;
    left.textures = {false, true, true};
    for (int i = 0; i < 2; ++i) {
        left.apply();
        frame();
    }
    EXPECT_EQ(at(-2, 0.5), QColor(255, 0, 0));
    EXPECT_EQ(at(0, 2), QColor(255, 255, 255));
    EXPECT_EQ(GLState::applied(), Model::drawState());
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLdouble texture[16];
    glGetDoublev(GL_TEXTURE_MATRIX, texture);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(texture[i], i % 5 == 0 ? 1.0 : 0.0) << i;
}

} // namespace
