#pragma once
// One planet drawn offscreen the way the solar system draws its nearest body:
// the far pass, then (close to the ground) the near pass with its own depth
// range. The engine object supplies the settings, projection and lights.
#include "app/NyGameEngine.h"
#include "bodies/NyPlanet.h"
#include "app/OffscreenGL.h"
#include "scene/C3DCamera.h"
#include "terrain/NyQuadtree.h"

#include <QDomDocument>
#include <QImage>
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

// Rotation whose own −z looks along `forward` with `up` roughly up.
inline CDoubleQuaternion lookRotation(const Vector3d& forward, const Vector3d& upHint)
{
    const Vector3d z = (-forward).normalized();
    Vector3d x = upHint.cross(z);
    if (x.length() < 1e-9)
        x = Vector3d(1.0, 0.0, 0.0).cross(z);
    x.normalize();
    const Vector3d y = z.cross(x);
    // Matrix with columns x, y, z to quaternion.
    const double m00 = x.x, m11 = y.y, m22 = z.z;
    const double trace = m00 + m11 + m22;
    CDoubleQuaternion q;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (m11 > m22) {
        const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
    }
    return q;
}

// An earth-like planet with sea and sky; %1 is its name, %2 the cloud
// layer's element (or nothing).
inline const char* kTestEarth = R"(<PLANET NAME="%1" TYPE="EARTH" RADIUS="6378000" HEIGHT="8000"
    ORBIT="149597870700" YEAR_DURATION="365.256" DAY_DURATION="23.934">
  <WATER><COLOR RED="0.1" GREEN="0.3" BLUE="0.55"/></WATER>
  <SKY ATM_RANGE="60000"><COLOR_DN RED="0.45" GREEN="0.7" BLUE="1.0"/><COLOR_ME RED="1.0" GREEN="0.4" BLUE="0.1"/></SKY>
  %2
</PLANET>)";

class PlanetScene {
public:
    static constexpr int width = 200;
    static constexpr int height = 150;

    OffscreenGL gl{width, height};
    std::unique_ptr<NyGameEngine> eng;
    std::unique_ptr<NyPlanet> planet;
    C3DCamera* camera = nullptr;

    bool start()
    {
        if (!gl.valid())
            return false;
        gl.makeCurrent();
        eng = std::make_unique<NyGameEngine>();
        eng->initializeGL();
        eng->resizeGL(width, height);
        eng->viewWidth = width;
        eng->viewHeight = height;
        eng->loadWorld();
        camera = eng->camera.get();
        return true;
    }

    // Reads a PLANET element; %1 in the text becomes `name`, %2 `extra`.
    void load(const char* xml, const std::string& name, const QString& extra = QString())
    {
        QDomDocument doc;
        doc.setContent(QString::fromUtf8(xml).arg(QString::fromStdString(name), extra));
        planet = std::make_unique<NyPlanet>();
        planet->readConfig(doc.documentElement());
        camera->setParent(planet.get());
    }

    // The camera `altitude` metres above sea level over the body-frame
    // direction `up`, looking along `forward` (body axes).
    void place(const Vector3d& up, double altitude, const Vector3d& forward)
    {
        camera->position = up.normalized() * (planet->radius + altitude);
        camera->orientation = lookRotation(forward, up);
    }

    // A direction (body axes) whose coarse ground satisfies `wanted`.
    template <class Wanted> Vector3d findGround(Wanted wanted) const
    {
        int level = 0;
        while ((std::int64_t{1} << (level + 1)) <= planet->faceResolution)
            ++level;
        for (int k = 0; k < 20000; ++k) {
            const Vector3d d = Vector3d(-1.0, std::sin(k * 0.37) * 0.9, std::cos(k * 0.11) * 0.9).normalized();
            const Vector3d p = d * planet->radius;
            const SurfaceCell c = planet->positionToCell(p.x, p.y, p.z);
            if (wanted(planet->cellHeight(c.cell.x, c.cell.y, c.cell.z, level, 0.0)))
                return d;
        }
        return {};
    }

    // Level-of-detail updates until the tree settles (each update refines one
    // more level where the quality allows), then one drawn frame.
    void refine(int updates = 30)
    {
        for (int i = 0; i < updates; ++i) {
            eng->refreshFrameContext();
            eng->updateCameraFrustum();
            planet->update(camera);
        }
    }

    void drawFrame(bool withNearPass)
    {
        glViewport(0, 0, width, height);
        glClearColor(background[0], background[1], background[2], 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        eng->refreshFrameContext();
        setProjection(true);
        lightFromStar();
        planet->nearPass = false;
        planet->draw(camera);
        farDrawCount = planet->drawCount;
        if (withNearPass) {
            setProjection(false);
            glClear(GL_DEPTH_BUFFER_BIT);
            planet->nearPass = true;
            planet->draw(camera);
            planet->nearPass = false;
        }
        glFinish();
    }

    // The colour channels only: the frame leaves arbitrary alpha behind.
    QImage grab()
    {
        QImage image(width, height, QImage::Format_RGB888);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (int y = 0; y < height; ++y)
            glReadPixels(0, height - 1 - y, width, 1, GL_RGB, GL_UNSIGNED_BYTE, image.scanLine(y));
        return image;
    }

    int farDrawCount = 0;
    float background[3] = {0.0f, 0.0f, 0.0f};

    // Pixels of the last frame for which `test`(red, green, blue) holds, in a
    // block of rows.
    template <class Test> int countPixels(const QImage& image, int firstRow, int lastRow, Test test) const
    {
        int n = 0;
        for (int y = std::max(0, firstRow); y <= std::min(height - 1, lastRow); ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb p = image.pixel(x, y);
                n += test(qRed(p), qGreen(p), qBlue(p)) ? 1 : 0;
            }
        return n;
    }

    float depthAt(int x, int yFromTop) const
    {
        float depth = 0.0f;
        glReadPixels(x, height - 1 - yFromTop, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }

private:
    void setProjection(bool far)
    {
        eng->farProjection = far ? 1 : 0;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        eng->setProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // The star sits at the world origin: light 0 shines from there.
    void lightFromStar()
    {
        glLoadMatrixd(camera->inverseRotationIn(nullptr).data());
        const Vector3d toStar = (-planet->worldPosition()).normalized();
        const GLfloat position[4] = {float(toStar.x), float(toStar.y), float(toStar.z), 0.0f};
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, position);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glEnable(GL_LIGHT0);
        glLoadIdentity();
    }
};
