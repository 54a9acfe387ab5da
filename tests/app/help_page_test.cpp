// The help page's texts: fixed lines where they belong, and the lines that
// report a setting switch with it at once.
#include "app/HelpPage.h"
#include "app/NyGameEngine.h"
#include "scene/C3DObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The line printed at (x, y); fails the test when there is none.
std::string lineAt(const std::vector<HelpPage::Line>& lines, float x, float y) {
    for (const auto& l : lines)
        if (l.x == x && l.y == y)
            return l.text;
    ADD_FAILURE() << "no line at " << x << ", " << y;
    return {};
}

TEST(HelpPageLayout, HeadingsAreLargeAndTheRestIndented) {
    const auto lines = HelpPage::lines({});
    ASSERT_FALSE(lines.empty());
    float lastY = 0.0f;
    for (const auto& l : lines) {
        EXPECT_GT(l.y, lastY) << l.text; // top to bottom, one line per row
        lastY = l.y;
        if (l.size == 24.0f)
            EXPECT_EQ(l.x, 10.0f) << l.text;
        else
            EXPECT_TRUE(l.size == 16.0f && l.x == 40.0f) << l.text;
    }
    EXPECT_EQ(lines.front().text, "Diese Hilfeseite mit 'H' oder 'F1' verlassen.");
    EXPECT_EQ(lineAt(lines, 10, 360), "Grafikoptionen:");
    EXPECT_EQ(lineAt(lines, 40, 500),
              "'Q'(+'SHIFT') schaltet durch die 5 Qualitaetsstufen \"low\"-\"super high\"");
    EXPECT_EQ(lines.back().y, 560.0f);
    EXPECT_EQ(lines.back().text, "    (1 = Echtzeit, d.h. Tag dauert 24h | 10000 = Tag dauert 8,6 sec)");
}

struct SwitchCase {
    const char* what;
    std::function<void(HelpPage::Settings&)> change;
    float y;
    const char* before;
    const char* after;
};

class HelpPageSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(HelpPageSwitch, FollowsTheSetting) {
    const SwitchCase& c = GetParam();
    HelpPage::Settings s;
    EXPECT_EQ(lineAt(HelpPage::lines(s), 40, c.y), c.before) << c.what;
    c.change(s);
    EXPECT_EQ(lineAt(HelpPage::lines(s), 40, c.y), c.after) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HelpPageSwitch,
    ::testing::Values(
        SwitchCase{"look-around", [](auto& s) { s.lookAround = true; }, 300,
                   "Kamera wird momentan relativ zum Flugzeugmodell bewegt.",
                   "Kamera wird momentan unabhaengig bewegt. Wieder 'C' druecken, um normal zu navigieren."},
        SwitchCase{"back-face culling", [](auto& s) { s.backfaceCulling = false; }, 380,
                   "'B' (de)aktiviert backface culling in OpenGL (Im Moment AN).",
                   "'B' (de)aktiviert backface culling in OpenGL (Im Moment AUS)."},
        SwitchCase{"fog off", [](auto& s) { s.fogEnabled = false; }, 420,
                   "    Atmosphaerische Sichtweite = 40.000 km", "Nebel ist nicht aktiv; Sichtweite unendlich!"},
        SwitchCase{"fog distance", [](auto& s) { s.fogDistance = 750.0; }, 420,
                   "    Atmosphaerische Sichtweite = 40.000 km", "    Atmosphaerische Sichtweite = 750.000 m"},
        SwitchCase{"spotlight", [](auto& s) { s.spotlight = true; }, 460,
                   "'L' (de)aktiviert Scheinwerfer der Kamera (Spotlight ist AUS).",
                   "'L' (de)aktiviert Scheinwerfer der Kamera (Spotlight ist AN)."},
        SwitchCase{"marked level", [](auto& s) { s.markLevel = 11; }, 440,
                   "'G' markiere alle Patches mit LOD 0", "'G' markiere alle Patches mit LOD 11"},
        SwitchCase{"speed", [](auto& s) { s.speed = 3000000.0; }, 200,
                   "Momentante Geschwindigkeit betraegt  0.000 m/s (0.00 * c)",
                   "Momentante Geschwindigkeit betraegt 3000.000 km/s (0.01 * c)"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(HelpPageFromEngine, ReadsTheCurrentSettings) {
    NyGameEngine e;
    e.player = std::make_unique<C3DObject>();
    e.player->speed = 25.0;
    e.lookAround = true;
    e.backfaceCulling = false;
    e.fogEnabled = false;
    e.markLevel = 5;
    e.spotlight = true;
    const auto lines = HelpPage::lines(HelpPage::settingsOf(e));
    EXPECT_EQ(lineAt(lines, 40, 200), "Momentante Geschwindigkeit betraegt 25.000 m/s (0.00 * c)");
    EXPECT_EQ(lineAt(lines, 40, 300),
              "Kamera wird momentan unabhaengig bewegt. Wieder 'C' druecken, um normal zu navigieren.");
    EXPECT_EQ(lineAt(lines, 40, 380), "'B' (de)aktiviert backface culling in OpenGL (Im Moment AUS).");
    EXPECT_EQ(lineAt(lines, 40, 420), "Nebel ist nicht aktiv; Sichtweite unendlich!");
    EXPECT_EQ(lineAt(lines, 40, 440), "'G' markiere alle Patches mit LOD 5");
    EXPECT_EQ(lineAt(lines, 40, 460), "'L' (de)aktiviert Scheinwerfer der Kamera (Spotlight ist AN).");

    // Without a player the page still opens and shows standing still.
    e.player.reset();
    EXPECT_EQ(lineAt(HelpPage::lines(HelpPage::settingsOf(e)), 40, 200),
              "Momentante Geschwindigkeit betraegt  0.000 m/s (0.00 * c)");
}

} // namespace
