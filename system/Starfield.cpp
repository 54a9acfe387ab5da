#include "system/Starfield.h"

#include "scene/C3DCamera.h"
#include "scene/Random.h"

#include <GL/gl.h>

#include <cstdlib>

Starfield::Starfield()
{
    std::srand(seed);
    for (int i = 0; i < starCount; ++i) {
        // Drawn in this order and stored reversed: the sky depends on it.
        const double r1 = randomRange(-1000.0, 1000.0);
        const double r2 = randomRange(-1000.0, 1000.0);
        const double r3 = randomRange(-1000.0, 1000.0);
        // The three can never all be 0 (no 15-bit value maps to the middle of the
        // range), so the direction always exists.
        const Vector3d p = Vector3d(r3, r2, r1).normalized() * sphereRadius;
        stars[3 * i + 0] = static_cast<float>(p.x);
        stars[3 * i + 1] = static_cast<float>(p.y);
        stars[3 * i + 2] = static_cast<float>(p.z);
    }
}

void Starfield::draw(C3DCamera* observer)
{
    drawWithAlpha(observer, frameOf(observer).starfieldAlpha);
}

void Starfield::drawWithAlpha(C3DCamera* observer, float alpha)
{
    if (!(alpha > 0.0f) || !observer)
        return;

    // Rotation only: the stars stay centred on the eye wherever the camera is.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(observer->inverseRotationIn(nullptr).data());

    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glPointSize(1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // The frame pass starts with blending off; without it the alpha would be
    // ignored and the stars would vanish at once instead of fading with the sky.
    const GLboolean blendWasOn = glIsEnabled(GL_BLEND);
    GLint blendSource = GL_ONE, blendDestination = GL_ZERO;
    glGetIntegerv(GL_BLEND_SRC, &blendSource);
    glGetIntegerv(GL_BLEND_DST, &blendDestination);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, stars.data());
    glDrawArrays(GL_POINTS, 0, starCount);
    glDisableClientState(GL_VERTEX_ARRAY);

    glBlendFunc(GLenum(blendSource), GLenum(blendDestination));
    if (!blendWasOn)
        glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}
