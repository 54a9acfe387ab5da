/*
 * Shows one loading frame at once. The message is kept in loadingMessage and logged. With an
 * engine, the view is also cleared to black, the picture is drawn across it as an orthographic
 * quad, and the text is printed before the buffers are swapped.
 */
#include "app/LoadingScreen.h"

#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "support/CImage.h"
#include "support/GLState.h"
#include "support/DebugLog.h"

#include <GL/gl.h>
#include <QtGlobal>

std::string loadingMessage;

namespace {

void drawFullScreenPicture(const CImage& picture, int width, int height)
{
    // The quad winds counter-clockwise on screen, against the scene's
    // clockwise front faces: with culling on it would never show.
    GLState state;
    state.lighting = false;
    state.depthTest = false;
    state.textures[0] = true;
    // With lighting and the depth test off, the quad shows its texture unshaded over the cleared
    // view.
    state.apply();
    glBindTexture(GL_TEXTURE_2D, picture.textureId);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel with y up. Both matrices are pushed and later popped, so the caller's
    // projection and modelview come back unchanged.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(float(width), 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(float(width), float(height));
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, float(height));
    glEnd();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

} // namespace

void showLoadingMessage(const std::string& text, const CImage* picture)
{
    loadingMessage = text;
    if (engine) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1.0f, 1.0f, 1.0f);
        if (picture && picture->textureId != 0) {
            // A size of at least 1 keeps glOrtho from getting equal left and right edges, which it
            // rejects.
            const int width = engine->surfaceWidth > 0 ? engine->surfaceWidth : 1;
            const int height = engine->surfaceHeight > 0 ? engine->surfaceHeight : 1;
            drawFullScreenPicture(*picture, width, height);
        }
        engine->font.setTextSize(32.0f);
        engine->font.printText(10.0f, 300.0f, loadingMessage);
    }
    qCDebug(velmoraTrace, "%s", loadingMessage.c_str());
    if (engine)
        engine->swapBuffers();
}
