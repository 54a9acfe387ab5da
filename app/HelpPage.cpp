/*
 * Builds the help page's text from a snapshot of the engine's settings and prints it. settingsOf
 * copies the reported fields out of the engine, lines turns that Settings into sized, positioned
 * rows with the live values formatted into them, and draw clears the view and prints those rows
 * inside the 4:3 text box. lines reads only the Settings it is given, so the page shows the state
 * at the moment draw is called.
 */
#include "app/HelpPage.h"

#include "app/HeadsUpDisplay.h"
#include "app/NyGameEngine.h"
#include "scene/C3DObject.h"
#include "support/Format.h"
#include "support/GLFont.h"

#include <GL/gl.h>

#include <array>
#include <cstdarg>
#include <cstdio>

HelpPage::Settings HelpPage::settingsOf(const NyGameEngine& e)
{
    Settings s;
    // Without a player the speed row reads as stopped instead of reading through a null pointer.
    s.speed = e.player ? e.player->speed : 0.0;
    s.lookAround = e.lookAround;
    s.backfaceCulling = e.backfaceCulling;
    s.fogEnabled = e.fogEnabled;
    s.fogDistance = e.fogDistance;
    s.markLevel = e.markLevel;
    s.spotlight = e.spotlight;
    s.texturing = e.texturing;
    s.wireframe = e.wireframe;
    s.frustumCulling = e.frustumCulling;
    s.bodyUpdates = e.bodyUpdates;
    s.qualityLocked = e.qualityLocked;
    s.minQuality = e.minQuality;
    s.fieldOfView = e.fieldOfView;
    s.timeSpeedup = e.timeSpeedup;
    s.stereo = e.stereo;
    s.eyeSeparation = e.eyeSeparation;
    s.screenDistance = e.screenDistance;
    return s;
}

namespace {

// Formats like printf into a 256-byte buffer; output longer than 255 characters is cut off, and
// vsnprintf always ends the buffer with a terminator.
[[gnu::format(printf, 1, 2)]] std::string printed(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

const char* onOff(bool on)
{
    return on ? "AN" : "AUS";
}

} // namespace

std::vector<HelpPage::Line> HelpPage::lines(const Settings& s)
{
    // While fog is on, the fog row shows its distance through formatDistance; otherwise it is a
    // fixed sentence saying the view is unlimited.
    const std::string fog = s.fogEnabled ? "    Atmosphaerische Sichtweite = " + formatDistance(s.fogDistance)
                                         : std::string("    Nebel ist nicht aktiv; Sichtweite unendlich!");

    // Headings start with '#'.
    const std::vector<std::string> rows = {
        "#Diese Hilfeseite mit 'H' oder 'F1' verlassen, die Anwendung mit 'ESC'.",
        "#Fliegen:",
        "Maus mit linker Taste gedrueckt bewegen: Blickrichtung aendern (Free View).",
        "Maus mit rechter Taste gedrueckt bewegen: Rollen um die Sichtachse (Roll).",
        "'1' bis '9' setzen die Schubstufe 0.1, 1, 10, ... 10000000 m/s, '0' die Lichtgeschwindigkeit.",
        "'NACH OBEN' beschleunigt um die Stufe, 'NACH UNTEN' halbiert das Tempo; 'SPACE' haelt an.",
        printed("    Momentane Geschwindigkeit: %s (%2.2f * c)", HeadsUpDisplay::speedText(s.speed).c_str(),
                s.speed * HeadsUpDisplay::perSpeedOfLight),
        "'+' / '-' naehern sich dem Boden / entfernen sich: ein Zehntel der Hoehe je Druck.",
        "'N' richtet das Flugzeug waagerecht aus (Fluegel gerade, Nase am Horizont).",
        "'C' bewegt die Kamera unabhaengig vom Flugzeug (Look around), 'R' holt sie zurueck.",
        s.lookAround ? "    Kamera wird momentan unabhaengig bewegt. Wieder 'C' druecken, um normal zu navigieren."
                     : "    Kamera wird momentan relativ zum Flugzeugmodell bewegt.",
        "Ziel im Menue oben waehlen (Koerper oder Gebiet), dann 'Warp to destination'.",
        "#Anzeige:",
        printed("'BILD AUF' / 'BILD AB' verengen / weiten das Sichtfeld (10 bis 90 Grad, jetzt %.0f).", s.fieldOfView),
        "'I' Textanzeige an/aus, 'M' Flugzeugmodell an/aus, 'F2' speichert das Bild (frameNNN.jpg).",
        "'F11' Vollbild an/aus.",
        "'F' Nebel: 80 km, 160 km, aus, 625 m, 1.25 km, ... (je Druck doppelt so weit)",
        fog,
        printed("'T' Texturen (%s), 'W' Drahtgitter (%s), 'B' Rueckseiten weglassen (%s)", onOff(s.texturing),
                onOff(s.wireframe), onOff(s.backfaceCulling)),
        printed("'V' nur Sichtbares zeichnen (%s), 'L' Scheinwerfer der Kamera (%s)", onOff(s.frustumCulling),
                onOff(s.spotlight)),
        printed("'G' markiere alle Patches mit LOD %d (0 bis 23), 'U' Gelaende-Feinheit nachfuehren (%s)", s.markLevel,
                onOff(s.bodyUpdates)),
        printed("'Q' / 'SHIFT+Q' niedrigste Qualitaet hoeher / tiefer: 6 Stufen, jetzt \"%s\".",
                HeadsUpDisplay::qualityName(s.minQuality)),
        printed("'P' haelt die Qualitaet auf dieser Stufe fest (%s).", onOff(s.qualityLocked)),
        "#Zeit:",
        printed("'Z' / 'SHIFT+Z' Zeitraffer x10 / x0.1, von 0.01 bis 1000000 (jetzt %g).", s.timeSpeedup),
        "    (1 = Echtzeit, d.h. Tag dauert 24h | 1000000 = Tag dauert 0,09 sec)",
        "#Stereo:",
        printed("'S' zwei Bilder nebeneinander, links und rechts je ein Auge (%s); 'F2' speichert .jps.",
                onOff(s.stereo)),
        printed("'E' / 'SHIFT+E' Augenabstand 0.02 bis 1 m (jetzt %.2f m)", s.eyeSeparation),
        printed("'D' / 'SHIFT+D' Abstand zur Bildebene 0.1 bis 10 m (jetzt %.1f m)", s.screenDistance),
    };

    std::vector<Line> page;
    float y = 4.0f;
    for (const std::string& row : rows) {
        // front() needs a non-empty row; every row built above has text, so this holds.
        const bool heading = row.front() == '#';
        // Each row moves y on by its own height plus a gap: 20 for the first heading, 26 for later
        // headings, 18 for ordinary rows. Starting from 4, the first heading lands at 24,
        // '#Fliegen:' at 50 and the first mouse row at 68.
        y += heading ? (page.empty() ? headingSize : headingSize + 6.0f) : lineSize + 3.0f;
        if (heading)
            page.push_back({headingSize, headingX, y, row.substr(1)});
        else
            page.push_back({lineSize, lineX, y, row});
    }
    return page;
}

void HelpPage::draw(GLFont& font, const NyGameEngine& engine)
{
    // Depth is cleared too, as the page takes the place of the scene for this frame.
    glClearColor(0.7f, 0.9f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3f(0.0f, 0.0f, 0.0f);

    // Black glyphs: the font's state tints its texture with the colour.
    // The page keeps its 4:3 shape in any window.
    std::array<int, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    const std::array<int, 4> box = HeadsUpDisplay::textBox(viewport);
    glViewport(box[0], box[1], box[2], box[3]);
    // The font's virtual screen is mapped onto the box, so the 800 × 600 coordinates of the lines
    // land inside it.
    font.setScreenSize(box[2], box[3]);
    for (const Line& line : lines(settingsOf(engine))) {
        font.setTextSize(line.size);
        font.printText(line.x, line.y, line.text);
    }
    // Gives back the viewport read at entry, so later drawing sees the full view again.
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
