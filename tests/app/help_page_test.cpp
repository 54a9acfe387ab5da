// The help page's texts: every key with the limits the keys really have, laid
// out to fit the page, and the lines that report a setting switch with it.
#include "app/HelpPage.h"
#include "app/NyGameEngine.h"
#include "scene/C3DObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The page as one text, for "is it on the page" checks.
std::string wholePage(const HelpPage::Settings& s)
{
    // Joins all line texts, one per line, so one search covers the whole page.
    std::string all;
    for (const auto& l : HelpPage::lines(s))
        all += l.text + "\n";
    return all;
}

// The line that starts with `prefix`; fails the test when there is none.
std::string lineStarting(const std::vector<HelpPage::Line>& lines, const std::string& prefix)
{
    // rfind(prefix, 0) only looks for a match at position 0, so this is a starts-with test; the
    // first matching line wins.
    for (const auto& l : lines)
        if (l.text.rfind(prefix, 0) == 0)
            return l.text;
    // Records a failure that does not stop the test, and returns an empty text so the caller's
    // comparison also fails and shows what was expected.
    ADD_FAILURE() << "no line starting with " << prefix;
    return {};
}

TEST(HelpPageLayout, TopToBottomAndInsideThePage)
{
    // Settings that give the longest texts: a nine-digit negative speed, the smallest speedup, a
    // two-digit mark level and the longest quality name.
    HelpPage::Settings busiest;
    busiest.lookAround = true;
    busiest.speed = -123456789.0;
    busiest.timeSpeedup = 0.01;
    busiest.markLevel = 23;
    busiest.minQuality = 4; // "super high", the longest name
    const auto lines = HelpPage::lines(busiest);
    ASSERT_FALSE(lines.empty());
    // y acts as a baseline: each line's top (y - size) must lie below the previous baseline, and
    // every baseline must stay within 600.
    float lastY = 0.0f;
    for (const auto& l : lines) {
        EXPECT_GT(l.y - l.size, lastY) << "overlaps the line above: " << l.text;
        lastY = l.y;
        EXPECT_LE(l.y, 600.0f) << l.text;
        // The font advances 15 of its 32 pixels per character at size 32.
        EXPECT_LE(l.x + float(l.text.size()) * l.size * 15.0f / 32.0f, 800.0f) << "runs off the page: " << l.text;
        // Only two styles exist: headings at headingSize and headingX, and all other lines at
        // lineSize and lineX. As an example of the width check above, at size 16 a character takes
        // 7.5 px, so 100 characters span 750 px. text.size() counts bytes, and the texts are
        // ASCII, with umlauts written as ae, oe and ue.
        if (l.size == HelpPage::headingSize)
            EXPECT_EQ(l.x, HelpPage::headingX) << l.text;
        else
            EXPECT_TRUE(l.size == HelpPage::lineSize && l.x == HelpPage::lineX) << l.text;
    }
    // The first line is always the hint on how to leave the page and the application.
    EXPECT_EQ(lines.front().text, "Diese Hilfeseite mit 'H' oder 'F1' verlassen, die Anwendung mit 'ESC'.");
}

TEST(HelpPageContent, NamesEveryKeyAndOnlyTheRealLimits)
{
    // A page with default settings must name every key, in quotes as the page writes them.
    const std::string page = wholePage({});
    for (const char* key : {"'H'", "'F1'",      "'ESC'", "'1'",       "'0'", "'NACH OBEN'", "'NACH UNTEN'", "'SPACE'",
                            "'+'", "'-'",       "'N'",   "'C'",       "'R'", "'BILD AUF'",  "'BILD AB'",    "'I'",
                            "'M'", "'F2'",      "'F'",   "'T'",       "'W'", "'B'",         "'V'",          "'L'",
                            "'G'", "'U'",       "'Q'",   "'SHIFT+Q'", "'P'", "'Z'",         "'SHIFT+Z'",    "'S'",
                            "'E'", "'SHIFT+E'", "'D'",   "'SHIFT+D'"})
        EXPECT_NE(page.find(key), std::string::npos) << key << " is missing";
    // These are the limits the key tests clamp to: 0.01 to 1000000 for Z, 10 to 90 degrees for the
    // field of view, 6 quality levels, 0.02 to 1 m for the eyes, 0.1 to 10 m for the screen and 0
    // to 23 for G.
    for (const char* limit :
         {"0.01 bis 1000000", "10 bis 90 Grad", "6 Stufen", "0.02 bis 1 m", "0.1 bis 10 m", "0 bis 23"})
        EXPECT_NE(page.find(limit), std::string::npos) << limit;
    // Limits the keys never had.
    for (const char* wrong : {"0.01 - 10000", "5 Qualitaetsstufen", "8,6 sec"})
        EXPECT_EQ(page.find(wrong), std::string::npos) << wrong;
}

// One setting change and the line it must alter, found by the same prefix before and after the
// change.
struct SwitchCase {
    const char* what;
    std::function<void(HelpPage::Settings&)> change;
    const char* prefix;
    const char* before;
    const char* after;
};

class HelpPageSwitch : public ::testing::TestWithParam<SwitchCase> { };

TEST_P(HelpPageSwitch, FollowsTheSetting)
{
    const SwitchCase& c = GetParam();
    HelpPage::Settings s;
    // The prefix has to identify the line under both the default and the changed settings.
    EXPECT_EQ(lineStarting(HelpPage::lines(s), c.prefix), c.before) << c.what;
    c.change(s);
    EXPECT_EQ(lineStarting(HelpPage::lines(s), c.prefix), c.after) << c.what;
}

// Defaults shown by the `before` texts: look-around off, textures on, wireframe off, culling on,
// fog at 40000 printed as "40.000 km" and 750 printed as "750.000 m", field of view 45, speedup
// 100, and quality level "low". 3000000 m/s is printed as km/s and is 0.01 of c; 1000000 prints as
// "1e+06".
INSTANTIATE_TEST_SUITE_P(
    Settings, HelpPageSwitch,
    ::testing::Values(
        SwitchCase{"look-around", [](auto& s) { s.lookAround = true; }, "    Kamera",
                   "    Kamera wird momentan relativ zum Flugzeugmodell bewegt.",
                   "    Kamera wird momentan unabhaengig bewegt. Wieder 'C' druecken, um normal zu navigieren."},
        SwitchCase{"switches",
                   [](auto& s) {
                       // Two flags that share one line, changed together, so the line must follow
                       // both.
                       s.backfaceCulling = false;
                       s.wireframe = true;
                   },
                   "'T'", "'T' Texturen (AN), 'W' Drahtgitter (AUS), 'B' Rueckseiten weglassen (AN)",
                   "'T' Texturen (AN), 'W' Drahtgitter (AN), 'B' Rueckseiten weglassen (AUS)"},
        SwitchCase{"fog distance", [](auto& s) { s.fogDistance = 750.0; }, "    Atmos",
                   "    Atmosphaerische Sichtweite = 40.000 km", "    Atmosphaerische Sichtweite = 750.000 m"},
        SwitchCase{"spotlight", [](auto& s) { s.spotlight = true; }, "'V'",
                   "'V' nur Sichtbares zeichnen (AN), 'L' Scheinwerfer der Kamera (AUS)",
                   "'V' nur Sichtbares zeichnen (AN), 'L' Scheinwerfer der Kamera (AN)"},
        SwitchCase{"marked level", [](auto& s) { s.markLevel = 11; }, "'G'",
                   "'G' markiere alle Patches mit LOD 0 (0 bis 23), 'U' Gelaende-Feinheit nachfuehren (AN)",
                   "'G' markiere alle Patches mit LOD 11 (0 bis 23), 'U' Gelaende-Feinheit nachfuehren (AN)"},
        SwitchCase{"quality", [](auto& s) { s.minQuality = 5; }, "'Q'",
                   "'Q' / 'SHIFT+Q' niedrigste Qualitaet hoeher / tiefer: 6 Stufen, jetzt \"low\".",
                   "'Q' / 'SHIFT+Q' niedrigste Qualitaet hoeher / tiefer: 6 Stufen, jetzt \"perfect\"."},
        SwitchCase{"field of view", [](auto& s) { s.fieldOfView = 90.0; }, "'BILD",
                   "'BILD AUF' / 'BILD AB' verengen / weiten das Sichtfeld (10 bis 90 Grad, jetzt 45).",
                   "'BILD AUF' / 'BILD AB' verengen / weiten das Sichtfeld (10 bis 90 Grad, jetzt 90)."},
        SwitchCase{"clock", [](auto& s) { s.timeSpeedup = 1000000.0; }, "'Z'",
                   "'Z' / 'SHIFT+Z' Zeitraffer x10 / x0.1, von 0.01 bis 1000000 (jetzt 100).",
                   "'Z' / 'SHIFT+Z' Zeitraffer x10 / x0.1, von 0.01 bis 1000000 (jetzt 1e+06)."},
        SwitchCase{"speed", [](auto& s) { s.speed = 3000000.0; }, "    Momentane",
                   "    Momentane Geschwindigkeit:  0.000 m/s (0.00 * c)",
                   "    Momentane Geschwindigkeit: 3000.000 km/s (0.01 * c)"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(HelpPageContent, FogLineFollowsTheFog)
{
    HelpPage::Settings s;
    // With the fog off, the distance line is replaced by the "no fog" line.
    s.fogEnabled = false;
    const std::string page = wholePage(s);
    EXPECT_NE(page.find("Nebel ist nicht aktiv; Sichtweite unendlich!"), std::string::npos);
    EXPECT_EQ(page.find("Atmosphaerische Sichtweite"), std::string::npos);
}

TEST(HelpPageFromEngine, ReadsTheCurrentSettings)
{
    NyGameEngine e;
    e.player = std::make_unique<C3DObject>();
    e.player->speed = 25.0;
    e.lookAround = true;
    e.stereo = true;
    e.eyeSeparation = 0.25;
    e.qualityLocked = true;
    // settingsOf copies speed, look-around, stereo, eye separation and the quality lock from the
    // engine.
    const auto lines = HelpPage::lines(HelpPage::settingsOf(e));
    EXPECT_EQ(lineStarting(lines, "    Momentane"), "    Momentane Geschwindigkeit: 25.000 m/s (0.00 * c)");
    EXPECT_EQ(lineStarting(lines, "    Kamera"),
              "    Kamera wird momentan unabhaengig bewegt. Wieder 'C' druecken, um normal zu navigieren.");
    EXPECT_EQ(lineStarting(lines, "'S'"),
              "'S' zwei Bilder nebeneinander, links und rechts je ein Auge (AN); 'F2' speichert .jps.");
    EXPECT_EQ(lineStarting(lines, "'E'"), "'E' / 'SHIFT+E' Augenabstand 0.02 bis 1 m (jetzt 0.25 m)");
    EXPECT_EQ(lineStarting(lines, "'P'"), "'P' haelt die Qualitaet auf dieser Stufe fest (AN).");

    // Without a player the page still opens and shows standing still.
    e.player.reset();
    // After the player is reset, settingsOf copes with the missing player and reports a speed of
    // 0.
    EXPECT_EQ(lineStarting(HelpPage::lines(HelpPage::settingsOf(e)), "    Momentane"),
              "    Momentane Geschwindigkeit:  0.000 m/s (0.00 * c)");
}

} // namespace
