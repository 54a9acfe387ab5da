// The developer trace (lookup walk, loading progress) is off unless a logging
// rule turns it on; warnings always show.
#include "support/DebugLog.h"
#include "support/XmlFile.h"
#include "system/NySolarSystem.h"

#include "common/TestPaths.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lines captured by collect while one case runs; each case clears it first, so lines from an
// earlier case cannot satisfy its checks.
std::vector<std::string> seen;

// Message handler installed only for the span of one case; it ignores the message type and
// context, so trace lines and warnings land in the same list.
void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    seen.push_back(text.toStdString());
}

// Checks only the start of each line, since rfind from position 0 cannot match later:
// "searching[PARAMS] at node[PARAMS]" matches "searching[".
bool anyStartsWith(const char* prefix)
{
    for (const std::string& line : seen)
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

struct RuleCase {
    const char* rules;
    bool traced;
};

class TraceRules : public ::testing::TestWithParam<RuleCase> { };

TEST_P(TraceRules, DecideWhetherTheLookupWalkShows)
{
    // The rules are set before any trace is emitted and reset to empty afterwards, so later tests
    // run with default filtering.
    QLoggingCategory::setFilterRules(QString::fromLatin1(GetParam().rules));
    seen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&collect);
    XmlFile xml;
    // The open must succeed so findNode has a document to walk and can emit "searching[" lines.
    const bool opened = xml.openXml(QString::fromStdString(sourcePath("Data/xml/config.xml")));
    xml.findNode("PARAMS:FONT");
    xml.openXml("/nonexistent/world.xml");
    QDomDocument world;
    world.setContent(QStringLiteral("<SOLARSYSTEM NAME=\"Empty\"/>"));
    NySolarSystem system;
    system.buildFromConfig(world.documentElement());
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_TRUE(opened);
    EXPECT_EQ(anyStartsWith("searching["), GetParam().traced) << GetParam().rules;
    EXPECT_EQ(anyStartsWith("Initializing solar system"), GetParam().traced) << GetParam().rules;
    EXPECT_TRUE(anyStartsWith("Could not open file /nonexistent/world.xml")) << "warnings show either way";
}

// The fourth row shows that a later rule for the trace category overrides an earlier wildcard that
// turned debug on.
INSTANTIATE_TEST_SUITE_P(Rules, TraceRules,
                         ::testing::Values(RuleCase{"", false}, RuleCase{"velmora.trace=true", true},
                                           RuleCase{"velmora.trace.debug=true", true},
                                           RuleCase{"*.debug=true\nvelmora.trace=false", false},
                                           RuleCase{"velmora.*=true", true}));

TEST(TraceLog, IsOffByDefault)
{
    EXPECT_FALSE(velmoraTrace().isDebugEnabled());
    EXPECT_TRUE(velmoraTrace().isWarningEnabled());
}

} // namespace
