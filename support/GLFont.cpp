#include "support/GLFont.h"

#include "support/GLExtensions.h"
#include "support/GLState.h"
#include "support/XmlFile.h"

#include <GL/gl.h>
#include <QtGlobal>
#include <climits>
#include <string>

GLFont::GlyphQuad GLFont::glyphQuad(int i, int columns, int glyphWidth, int glyphHeight, int imageWidth,
                                    int imageHeight)
{
    // Without a picture there is no cell to address; 0 keeps the coordinates finite.
    const float cw = imageWidth > 0 ? float(glyphWidth) / float(imageWidth) : 0.0f;
    const float ch = imageHeight > 0 ? float(glyphHeight) / float(imageHeight) : 0.0f;
    const int column = i % columns;
    const int row = i / columns;
    const float s = float(column) * cw;
    // Pixels are stored bottom row first, so the picture's top row is t = 1.
    const float t = 1.0f - float(row) * ch;

    // The quad is one unit short of the cell on both axes, the texture cell is
    // the whole cell.
    const float w = float(glyphWidth - 1);
    const float h = float(glyphHeight - 1);
    return GlyphQuad{
        {s, s + cw, s + cw, s},
        {t - ch, t - ch, t, t},
        {0.0f, w, w, 0.0f},
        {0.0f, 0.0f, h, h},
    };
}

int GLFont::glyphCount(int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        return 0;
    const long long count = static_cast<long long>(columns) * rows;
    return count > INT_MAX ? 0 : static_cast<int>(count);
}

std::vector<unsigned> GLFont::glyphIndices(std::string_view text, int firstChar, int count)
{
    std::vector<unsigned> indices;
    indices.reserve(text.size());
    for (const char byte : text) {
        // Signed on purpose: bytes from 128 up come out negative, below any glyph.
        const int code = static_cast<signed char>(byte);
        const int glyph = code - firstChar;
        if (glyph >= 0 && glyph < count)
            indices.push_back(static_cast<unsigned>(glyph));
    }
    return indices;
}

GLFont::Placement GLFont::placement(float x, float y, int screenWidth, int screenHeight, float textSize,
                                    int glyphHeight)
{
    const float toScreenX = float(screenWidth) / float(virtualWidth);
    const float toScreenY = float(screenHeight) / float(virtualHeight);
    // A font without glyph height has nothing to scale; draw it collapsed.
    const float glyphScale = glyphHeight > 0 ? textSize / float(glyphHeight) : 0.0f;
    return Placement{
        toScreenX * x,
        toScreenY * (float(virtualHeight) - y),
        toScreenX * glyphScale,
        toScreenY * glyphScale,
    };
}

void GLFont::initialise(const QDomElement& element)
{
    if (element.isNull()) {
        qWarning("Could not initialize GLFont!");
        return;
    }
    // A second initialisation must not leak the first one's lists and texture.
    destroy();

    const auto number = [&](const char* name) { return element.attribute(QString::fromLatin1(name)).toInt(); };
    const QString fileName = element.attribute(QStringLiteral("FILENAME"));

    int imageWidth = 0;
    int imageHeight = 0;
    if (image.load(fileName.toLocal8Bit().constData(), true)) {
        imageWidth = image.width;
        imageHeight = image.height;
        image.upload(1);
    } else {
        XmlFile::warnValue(element, "FILENAME", "no font picture could be read from it");
    }
    // Every glyph is a display list: a grid of nothing draws nothing, and one of
    // millions of cells would take minutes and gigabytes to build. A grid out of
    // range falls back to the usual 16 x 16 cells.
    const auto gridSide = [&](const char* name) {
        const int side = number(name);
        if (side >= 1 && side <= maxGridSide)
            return side;
        XmlFile::warnValue(element, name, ("must be 1 to " + std::to_string(maxGridSide) + "; using 16").c_str());
        return 16;
    };
    columns = gridSide("NUMX");
    rows = gridSide("NUMY");
    // Cells narrower than a pixel show nothing readable.
    if (imageWidth > 0 && (imageWidth < columns || imageHeight < rows))
        XmlFile::warnValue(element, "FILENAME",
                           ("a picture of " + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) +
                            " pixels has no room for " + std::to_string(columns) + " x " + std::to_string(rows) +
                            " glyph cells")
                               .c_str());
    // Cell and advance in pixels of the picture: a word reads as 0 like every
    // number of a world; a negative or enormous size would mirror the text or
    // spread one glyph across the screen, so it keeps the value it had.
    const auto pixels = [&](const char* name, int kept) {
        bool ok = false;
        const int value = element.attribute(QString::fromLatin1(name)).trimmed().toInt(&ok);
        if (!ok && element.hasAttribute(QString::fromLatin1(name))) {
            XmlFile::warnValue(element, name, "not a whole number, read as 0");
            return 0;
        }
        if (value >= 0 && value <= maxCellPixels)
            return value;
        XmlFile::warnValue(
            element, name,
            ("must be 0 to " + std::to_string(maxCellPixels) + "; keeping " + std::to_string(kept)).c_str());
        return kept;
    };
    glyphWidth = pixels("CWIDTH", glyphWidth);
    glyphHeight = pixels("CHEIGHT", glyphHeight);
    advance = pixels("CSPACE", advance);

    buildGlyphs(imageWidth, imageHeight);
    firstChar = 32;
}

void GLFont::buildGlyphs(int imageWidth, int imageHeight)
{
    const int count = glyphCount(columns, rows);
    if (count == 0)
        return;
    glyphBase = glGenLists(count);
    if (glyphBase == 0)
        return;

    glBindTexture(GL_TEXTURE_2D, image.textureId);
    quads.clear();
    for (int i = 0; i < count; ++i) {
        const GlyphQuad q = glyphQuad(i, columns, glyphWidth, glyphHeight, imageWidth, imageHeight);
        quads.push_back(q);
        glNewList(glyphBase + i, GL_COMPILE);
        glBegin(GL_QUADS);
        for (int corner = 0; corner < 4; ++corner) {
            glTexCoord2f(q.s[corner], q.t[corner]);
            glVertex2f(q.x[corner], q.y[corner]);
        }
        glEnd();
        // Calling a string's lists in a row places the glyphs side by side.
        glTranslatef(float(advance), 0.0f, 0.0f);
        glEndList();
    }
}

void GLFont::printText(float x, float y, std::string_view text)
{
    // Text lies over everything, unlit, unfogged, blended at the glyphs'
    // edges. Its quads wind counter-clockwise on screen while the scene's
    // front faces are clockwise: with back-face culling on, every glyph would
    // be culled; text is flat and always faces the viewer, so culling is off.
    GLState state;
    state.lighting = false;
    state.depthTest = false;
    state.blend = true;
    state.textures[0] = true;
    // White glyphs take the current colour.
    state.textureModes[0] = GL_MODULATE;
    state.apply();
    glBindTexture(GL_TEXTURE_2D, image.textureId);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, screenWidth, 0, screenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    const Placement p = placement(x, y, screenWidth, screenHeight, textSize, glyphHeight);
    glTranslatef(p.originX, p.originY, 0.0f);
    glScalef(p.scaleX, p.scaleY, 1.0f);

    // Only bytes that name one of our own glyphs are drawn. The string goes in
    // one draw, not a glyph list per character: the driver pays for every draw
    // call, and the heads-up lines are hundreds of glyphs a frame.
    if (glyphBase != 0) {
        const std::vector<unsigned> glyphs = glyphIndices(text, firstChar, glyphCount(columns, rows));
        if (!glyphs.empty()) {
            // The whole string in one draw: glyph n sits n advances along.
            std::vector<float> coords;
            coords.reserve(glyphs.size() * 16);
            float along = 0.0f;
            for (const unsigned g : glyphs) {
                const GlyphQuad& q = quads[g];
                for (int corner = 0; corner < 4; ++corner)
                    coords.insert(coords.end(), {q.s[corner], q.t[corner], q.x[corner] + along, q.y[corner]});
                along += float(advance);
            }
            glx::clientActiveTexture(GL_TEXTURE0_ARB);
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), coords.data());
            glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), coords.data() + 2);
            glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(coords.size() / 4));
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
        }
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void GLFont::destroy()
{
    if (glyphBase != 0)
        glDeleteLists(glyphBase, glyphCount(columns, rows));
    glyphBase = 0;
    quads.clear();
    image.release();
}
