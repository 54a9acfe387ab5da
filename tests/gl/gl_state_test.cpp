// The raster state value in a real context: each field reaches its GL state,
// apply() sets only what differs from the shadow, and forcing, forget() and a
// context switch make it set everything again.
#include "app/OffscreenGL.h"
#include "bodies/NyPlanet.h"
#include "support/CImage.h"
#include "support/GLExtensions.h"
#include "support/GLState.h"

#include <QByteArray>
#include <QtGlobal>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The names the observer reports, in the order apply() sent them; the fixture's SetUp and the
// observer test clear it between applies.
std::vector<std::string> calls;

// Observer callback: it appends each reported name, so the tests can compare the calls as a set
// when every state is set, or as a sequence when only a few are.
void record(const char* what)
{
    calls.emplace_back(what);
}

// Reads one integer state; the value starts at 0, so a query that writes nothing reads as 0.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Texture enables are per unit and glIsEnabled reads the active unit, so the unit is switched for
// the query. It is put back to unit 0 so the later check that apply() leaves GL_TEXTURE0 active
// measures apply(), not this helper.
bool enabledOnUnit(int unit, GLenum capability)
{
    glx::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    const bool on = glIsEnabled(capability);
    glx::activeTexture(GL_TEXTURE0);
    return on;
}

// The texture environment mode is per unit too, so it is read on the named unit, with unit 0
// restored afterwards for the same reason.
GLint textureMode(int unit)
{
    glx::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    glx::activeTexture(GL_TEXTURE0);
    return mode;
}

// Every test starts with forcing off and the shadow forgotten, so its first apply() sets
// everything. TearDown also drops the observer, so later suites do not inherit forcing or a
// callback into calls.
struct GLStateApply : ::testing::Test {
    OffscreenGL gl{64, 64};

    void SetUp() override
    {
        ASSERT_TRUE(gl.valid());
        gl.makeCurrent();
        GLState::setForcing(false);
        GLState::forget();
        calls.clear();
    }
    void TearDown() override
    {
        GLState::setObserver(nullptr);
        GLState::setForcing(false);
        GLState::forget();
    }
};

// Every field, set away from the default, is what GL reports afterwards; and
// back at the default, GL reports that again (the shadow knew it had changed).
TEST_F(GLStateApply, EachFieldReachesItsGLState)
{
    // change moves one field away from a default GLState; changedInGL reports whether GL now shows
    // that change.
    struct Case {
        const char* what;
        std::function<void(GLState&)> change;
        std::function<bool()> changedInGL;
    };
    const std::vector<Case> cases = {
        {"blend", [](GLState& s) { s.blend = true; }, [] { return glIsEnabled(GL_BLEND) == GL_TRUE; }},
        {"blend function", [](GLState& s) { s.blendDestination = GL_ONE; },
         [] { return integer(GL_BLEND_DST) == GL_ONE && integer(GL_BLEND_SRC) == GL_SRC_ALPHA; }},
        {"depth test", [](GLState& s) { s.depthTest = false; }, [] { return glIsEnabled(GL_DEPTH_TEST) == GL_FALSE; }},
        {"depth write", [](GLState& s) { s.depthWrite = false; },
         [] { return integer(GL_DEPTH_WRITEMASK) == GL_FALSE; }},
        {"depth function", [](GLState& s) { s.depthFunc = GL_LEQUAL; },
         [] { return integer(GL_DEPTH_FUNC) == GL_LEQUAL; }},
        {"cull face", [](GLState& s) { s.cullFace = true; }, [] { return glIsEnabled(GL_CULL_FACE) == GL_TRUE; }},
        {"front face", [](GLState& s) { s.frontFace = GL_CCW; }, [] { return integer(GL_FRONT_FACE) == GL_CCW; }},
        {"lighting", [](GLState& s) { s.lighting = false; }, [] { return glIsEnabled(GL_LIGHTING) == GL_FALSE; }},
        {"colour material", [](GLState& s) { s.colourMaterial = false; },
         [] { return glIsEnabled(GL_COLOR_MATERIAL) == GL_FALSE; }},
        {"normalize", [](GLState& s) { s.normalize = false; }, [] { return glIsEnabled(GL_NORMALIZE) == GL_FALSE; }},
        {"fog", [](GLState& s) { s.fog = true; }, [] { return glIsEnabled(GL_FOG) == GL_TRUE; }},
        {"alpha test", [](GLState& s) { s.alphaTest = true; }, [] { return glIsEnabled(GL_ALPHA_TEST) == GL_TRUE; }},
        {"alpha function",
         [](GLState& s) {
             s.alphaFunc = GL_GREATER;
             s.alphaReference = 0.5f;
         },
         [] {
             GLfloat reference = 0.0f;
             glGetFloatv(GL_ALPHA_TEST_REF, &reference);
             // 0.5f is exact in binary, so the value read back can be compared with ==.
             return integer(GL_ALPHA_TEST_FUNC) == GL_GREATER && reference == 0.5f;
         }},
        {"colour write", [](GLState& s) { s.colourWrite = false; },
         [] {
             GLboolean mask[4] = {};
             glGetBooleanv(GL_COLOR_WRITEMASK, mask);
             // Only red, green and blue are masked; alpha must stay writable.
             return !mask[0] && !mask[1] && !mask[2] && mask[3];
         }},
        {"texture unit 0", [](GLState& s) { s.textures[0] = true; }, [] { return enabledOnUnit(0, GL_TEXTURE_2D); }},
        {"texture unit 2", [](GLState& s) { s.textures[2] = true; },
         [] { return enabledOnUnit(2, GL_TEXTURE_2D) && !enabledOnUnit(1, GL_TEXTURE_2D); }},
        {"texture mode unit 0", [](GLState& s) { s.textureModes[0] = GL_REPLACE; },
         [] { return textureMode(0) == GL_REPLACE && textureMode(1) == GL_MODULATE; }},
        {"texture mode unit 1", [](GLState& s) { s.textureModes[1] = GL_REPLACE; },
         [] { return textureMode(1) == GL_REPLACE && textureMode(0) == GL_MODULATE; }},
        {"texture gen", [](GLState& s) { s.textureGen = true; },
         [] { return enabledOnUnit(0, GL_TEXTURE_GEN_S) && enabledOnUnit(0, GL_TEXTURE_GEN_T); }},
    };
    // Each case applies the default first, so its field starts at the default. The ASSERT_FALSE
    // proves the check would not pass on the GL state left by the previous case.
    const GLState base;
    for (const Case& c : cases) {
        base.apply();
        ASSERT_FALSE(c.changedInGL()) << c.what << " before";
        // The ASSERT_NE proves operator== sees this field; if it did not, apply() could skip the
        // change and the test would mean nothing.
        GLState changed = base;
        c.change(changed);
        ASSERT_NE(changed, base) << c.what;
        changed.apply();
        EXPECT_TRUE(c.changedInGL()) << c.what;
        EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << c.what;
        // Applying the default again only restores GL if the shadow recorded the change; otherwise
        // apply() would see no difference and leave the field changed.
        base.apply();
        EXPECT_FALSE(c.changedInGL()) << c.what << " back";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
}

// A state changed behind the shadow's back stays changed while apply() sees no
// difference in it: proof that apply() does not set what it believes is set.
// Forcing, forget() and another context each make apply() set it again.
TEST_F(GLStateApply, SetsOnlyWhatDiffersUnlessTheShadowIsUnknown)
{
    // restored says whether the depth test, disabled behind the shadow, is switched on again by
    // the second apply().
    struct Case {
        const char* what;
        std::function<void()> beforeApply;
        bool restored;
    };
    // Applying a state in this context makes the shadow describe it, so apply() back in gl must
    // treat its state as unknown.
    OffscreenGL other{16, 16};
    const std::vector<Case> cases = {
        {"by difference", [] {}, false},
        {"forcing", [] { GLState::setForcing(true); }, true},
        {"forget", [] { GLState::forget(); }, true},
        {"other context",
         [&] {
             other.makeCurrent();
             GLState().apply();
             gl.makeCurrent();
         },
         true},
    };
    for (const Case& c : cases) {
        GLState state;
        state.apply();
        glDisable(GL_DEPTH_TEST); // behind the shadow's back
        c.beforeApply();
        // Blend really differs in every case, so it must reach GL whether or not the depth test is
        // restored.
        state.blend = true;
        state.apply();
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << c.what;
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.restored) << c.what;
        // Forcing is reset so that the forcing case cannot leak into the cases after it.
        GLState::setForcing(false);
    }
}

TEST_F(GLStateApply, ObserverSeesEveryStateWhenForcedAndNothingWhenEqual)
{
    GLState::setObserver(record);
    const std::set<std::string> everyState = {
        "blend",    "blend function",  "depth test", "depth write", "depth function", "cull face",      "front face",
        "lighting", "colour material", "normalize",  "fog",         "alpha test",     "alpha function", "colour write",
        "texture",  "texture mode",    "texture gen"};
    GLState state;
    // All 17 state groups are reported at first.
    state.apply(); // the shadow is unknown at first
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()), everyState);

    calls.clear();
    state.apply();
    // The message reads calls.front() only when the expectation fails, that is, when calls is not
    // empty.
    EXPECT_TRUE(calls.empty()) << calls.front();

    state.fog = true;
    state.textures[1] = true;
    state.apply();
    // Only two names are expected, fog first. Texture is reported once, although only unit 1
    // differs.
    EXPECT_EQ(calls, (std::vector<std::string>{"fog", "texture"}));

    calls.clear();
    // With forcing on, every group is set again although nothing differs from the shadow.
    GLState::setForcing(true);
    state.apply();
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.end()), everyState);
}

// Nothing but a pass's state sets the texture mode: neither uploading a
// picture nor making the first planet (which once switched unit 0 to
// GL_REPLACE, so the corona's blend depended on what was loaded last).
TEST_F(GLStateApply, TextureModeIsOnlyWhatThePassSays)
{
    struct Case {
        const char* what;
        std::function<void()> between;
    };
    const std::vector<Case> cases = {
        {"upload",
         [] {
             CImage picture;
             picture.allocate(4, 4, GL_RGB);
             picture.upload(1);
             picture.release();
         }},
        {"first planet", [] { NyPlanet planet; }},
    };
    // Both modes are tried, so a step that happens to set one of them cannot pass by coincidence.
    for (const GLenum mode : {GLenum(GL_MODULATE), GLenum(GL_REPLACE)}) {
        for (const Case& c : cases) {
            GLState state;
            state.textures[0] = true;
            state.textureModes[0] = mode;
            state.apply();
            c.between();
            // The same state is applied again, so apply() sees no difference and sets nothing. The
            // mode check therefore proves that the step in between left the mode alone.
            state.apply();
            EXPECT_EQ(textureMode(0), GLint(mode)) << c.what;
        }
    }
}

// A context made after the one the shadow describes was destroyed (perhaps at
// the same address) starts from GL's defaults: depth test off, for one.
TEST(GLStateContexts, ANewContextGetsEveryState)
{
    // This suite has no fixture, so forcing is switched off by hand.
    GLState::setForcing(false);
    {
        OffscreenGL first{16, 16};
        ASSERT_TRUE(first.valid());
        first.makeCurrent();
        // The first context is destroyed at the end of this block while the shadow still describes
        // it.
        GLState().apply();
    }
    OffscreenGL second{16, 16};
    ASSERT_TRUE(second.valid());
    second.makeCurrent();
    ASSERT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLState().apply();
    // The default GLState has the depth test and lighting on; they only appear if apply() sets
    // them in spite of the shadow.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST(GLStateForcing, ReadFromTheEnvironment)
{
    // Only "1" turns forcing on; "0", the empty string and "yes" leave it off.
    const std::pair<const char*, bool> cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}};
    for (const auto& [value, forced] : cases) {
        qputenv("VELMORA_GL_FORCE_STATE", QByteArray(value));
        GLState::forcingFromEnvironment();
        EXPECT_EQ(GLState::forcing(), forced) << '"' << value << '"';
    }
    // With the variable unset, reading it again turns forcing off, so later tests start from the
    // default.
    qunsetenv("VELMORA_GL_FORCE_STATE");
    GLState::forcingFromEnvironment();
    EXPECT_FALSE(GLState::forcing());
}

} // namespace
