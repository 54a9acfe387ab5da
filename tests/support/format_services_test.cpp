// Distance texts, the extension-name match and texture loading of unreadable files.
#include "support/Format.h"
#include "support/GLExtensions.h"
#include "support/TextureFiles.h"

#include "common/MessageCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(FormatDistance, UnitFollowsTheMagnitude)
{
    struct Case {
        double metres;
        const char* text;
    } cases[] = {
        {0.0, " 0.000 nm"},
        {5e-9, " 5.000 nm"},
        {1e-6, " 0.001 mm"}, // the millimetre step starts at exactly 1e-6 m
        {-0.005, "-5.000 mm"},
        {0.01, " 0.010 m"}, // no centimetre step
        {0.05, " 0.050 m"},
        {999.9, "999.900 m"},
        {1000.0, " 1.000 km"},
        {-1500.0, "-1.500 km"},
        {99999999999.0, "99999999.999 km"}, // a hundred million kilometres still print in km
        {1e11, " 0.668 AU"},
        {1.495978707e11, " 1.000 AU"},
        {-1.495978707e11, "-1.000 AU"},
        {1e15, " 0.106 ly"},
        {9.466411842e15, " 1.000 ly"},
        {std::numeric_limits<double>::infinity(), "   inf ly"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDistance(c.metres), c.text) << c.metres;
}

TEST(FormatDistance, HugeValuesStayWithinTheTextLimit)
{
    // 1e300 m is 1e284 ly: far more digits than the 79 characters a text may hold.
    const std::string text = formatDistance(1e300);
    EXPECT_LE(text.size(), 79u);
    EXPECT_EQ(text.substr(0, 4), "1056");
}

TEST(Extensions, NameMustMatchExactly)
{
    const std::vector<std::string> list = {"GL_ARB_multitexture_extra", "GL_EXT_texture", "GL_ARB_multi"};
    EXPECT_FALSE(hasExtension(list, "GL_ARB_multitexture"));
    EXPECT_TRUE(hasExtension(list, "GL_EXT_texture"));
    EXPECT_FALSE(hasExtension({}, "GL_ARB_multitexture"));
    EXPECT_FALSE(hasExtension(list, ""));
}

TEST(Extensions, StringSplitsAtBlanks)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"GL_A GL_B", {"GL_A", "GL_B"}},
        {"GL_A  GL_B ", {"GL_A", "GL_B"}}, // drivers end the string with a blank
        {"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitExtensionString(c.text), c.names) << (c.text ? c.text : "null");
}

TEST(Extensions, EntryPointsAreUsableBeforeLoading)
{
    // Drawing code calls these unconditionally; they must never be null.
    EXPECT_NE(glx::activeTexture, nullptr);
    EXPECT_NE(glx::clientActiveTexture, nullptr);
    EXPECT_NE(glx::multiTexCoord2f, nullptr);
    // Without a current context nothing is looked up.
    EXPECT_FALSE(loadMultitexture());
    EXPECT_NE(glx::activeTexture, nullptr);
}

TEST(TextureFile, UnreadableFileGivesNoTexture)
{
    // Needs no OpenGL: nothing is uploaded when the picture cannot be read.
    MessageCapture cap;
    EXPECT_EQ(loadTextureFile("/nonexistent/skin.bmp"), 0u);
    EXPECT_TRUE(cap.contains("Could not open texture file /nonexistent/skin.bmp"));
    EXPECT_EQ(loadTextureFile("/nonexistent/skin.png"), 0u);
}

} // namespace
