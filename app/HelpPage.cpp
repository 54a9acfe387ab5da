#include "app/HelpPage.h"

#include "app/HeadsUpDisplay.h"
#include "app/NyGameEngine.h"
#include "scene/C3DObject.h"
#include "support/Format.h"
#include "support/GLFont.h"

#include <GL/gl.h>

#include <array>
#include <cstdio>

HelpPage::Settings HelpPage::settingsOf(const NyGameEngine& e)
{
    Settings s;
    s.speed = e.player ? e.player->speed : 0.0;
    s.lookAround = e.lookAround;
    s.backfaceCulling = e.backfaceCulling;
    s.fogEnabled = e.fogEnabled;
    s.fogDistance = e.fogDistance;
    s.markLevel = e.markLevel;
    s.spotlight = e.spotlight;
    return s;
}

std::vector<HelpPage::Line> HelpPage::lines(const Settings& s)
{
    char speedText[160];
    std::snprintf(speedText, sizeof speedText, "Momentante Geschwindigkeit betraegt %s (%2.2f * c)",
                  HeadsUpDisplay::speedText(s.speed).c_str(), s.speed * HeadsUpDisplay::perSpeedOfLight);
    char fogText[120];
    if (s.fogEnabled)
        std::snprintf(fogText, sizeof fogText, "    Atmosphaerische Sichtweite = %s",
                      formatDistance(s.fogDistance).c_str());
    else
        std::snprintf(fogText, sizeof fogText, "Nebel ist nicht aktiv; Sichtweite unendlich!");
    char markText[80];
    std::snprintf(markText, sizeof markText, "'G' markiere alle Patches mit LOD %d", s.markLevel);

    const char* cameraText = s.lookAround
        ? "Kamera wird momentan unabhaengig bewegt. Wieder 'C' druecken, um normal zu navigieren."
        : "Kamera wird momentan relativ zum Flugzeugmodell bewegt.";
    const char* cullingText = s.backfaceCulling
        ? "'B' (de)aktiviert backface culling in OpenGL (Im Moment AN)."
        : "'B' (de)aktiviert backface culling in OpenGL (Im Moment AUS).";
    const char* spotlightText = s.spotlight
        ? "'L' (de)aktiviert Scheinwerfer der Kamera (Spotlight ist AN)."
        : "'L' (de)aktiviert Scheinwerfer der Kamera (Spotlight ist AUS).";

    return {
        {24, 10, 20, "Diese Hilfeseite mit 'H' oder 'F1' verlassen."},
        {24, 10, 60, "Die Anwendung mit 'ESC' verlassen."},
        {24, 10, 100, "Navigation:"},
        {16, 40, 120, "Mouse mit linker Taste gepresst bewegen, um die Blickrichtung zu aendern. (Free View)"},
        {16, 40, 140, "Mouse mit rechter Taste gepresst bewegen fuer Rollbewegung um die Sichtachse. (Roll)"},
        {16, 40, 160, "'SPACE' druecken fuer sofortigen Stopp."},
        {16, 40, 180,
         "'1' bis '0' setzen Beschleunigung (1 = 0.1m/(ss), 2 = 1m/(ss), ... 0 = Lichtgeschwindigkeit/s)"},
        {16, 40, 200, speedText},
        {16, 40, 220, "'NACH OBEN' druecken, um mit dem gesetzen Faktor zu beschleunigen."},
        {16, 40, 240, "'NACH UNTEN' druecken, um zu bremsen."},
        {16, 40, 260, "Taste '+' zoomt an Planeten heran, '-' zoomt heraus."},
        {16, 40, 280, "Mit 'C' kann Kamera unabhaengig zum Flugzeugmodell bewegt werden (Look around)"},
        {16, 40, 300, cameraText},
        {16, 40, 320, "'R' setzt Kamera zurueck, falls sie mit 'C' bewegt wurde."},
        {24, 10, 360, "Grafikoptionen:"},
        {16, 40, 380, cullingText},
        {16, 40, 400, "'F' (de)aktiviert Nebel fuer atmosphaerische Effekte"},
        {16, 40, 420, fogText},
        {16, 40, 440, markText},
        {16, 40, 460, spotlightText},
        {16, 40, 480, "'M' (de)aktiviert die Anzeige des Flugzeugs im Vordergrund."},
        {16, 40, 500, "'Q'(+'SHIFT') schaltet durch die 5 Qualitaetsstufen \"low\"-\"super high\""},
        {16, 40, 520, "'W' (de)aktiviert den Wireframe-Modus."},
        {16, 40, 540,
         "'Z'(+'SHIFT') bestimmt den timeSpeedup-Faktor (0.01 - 10000), welcher die Tageslaenge definert."},
        {16, 40, 560, "    (1 = Echtzeit, d.h. Tag dauert 24h | 10000 = Tag dauert 8,6 sec)"},
    };
}

void HelpPage::draw(GLFont& font, const NyGameEngine& engine)
{
    glClearColor(0.7f, 0.9f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 0.0f, 0.0f);

    // Black glyphs need the texture to be tinted by the colour, not to replace it.
    GLint previousMode = GL_MODULATE;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &previousMode);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The page keeps its 4:3 shape in any window.
    std::array<int, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const std::array<int, 4> box = HeadsUpDisplay::textBox(viewport);
    glViewport(box[0], box[1], box[2], box[3]);
    font.setScreenSize(box[2], box[3]);
    for (const Line& line : lines(settingsOf(engine))) {
        font.setTextSize(line.size);
        font.printText(line.x, line.y, line.text);
    }
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, previousMode);
}
