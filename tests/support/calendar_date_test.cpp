/*
 * Tests the conversions between CalendarDate and Julian dates in both directions, the weekday text
 * from formatDate, the reading of a date from a DATE element's attributes by readDate, and the
 * clock step of advanceJulianDate. Table-driven suites feed known pairs and round trips through
 * toJulian and fromJulian. Results are compared either exactly or by sameMoment, which allows a
 * millisecond in the time of day. readDate gets attribute strings parsed into a QDomDocument, with
 * a fixed now supplying each field the element leaves out, and MessageCapture collecting the
 * messages it emits.
 */
#include "support/CalendarDate.h"
#include "common/MessageCapture.h"

#include <QDateTime>
#include <QDomDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Readable failure output for dates.
void PrintTo(const CalendarDate& d, std::ostream* os)
{
    *os << d.year << "-" << d.month << "-" << d.day << " " << d.hour << ":" << d.minute << ":" << d.second;
}

namespace {

// Folds the time of day into seconds since midnight, e.g. 19:26:24 gives 19*3600 + 26*60 + 24 =
// 69984, so two times can be compared against one tolerance.
double secondsOfDay(const CalendarDate& d)
{
    return d.hour * 3600.0 + d.minute * 60.0 + d.second;
}

// Same calendar day and the same time of day to a millisecond: the fraction of a
// Julian date near 2.4 million carries only about 40 µs.
::testing::AssertionResult sameMoment(const CalendarDate& a, const CalendarDate& b)
{
    // The date fields must match exactly and only the time of day gets the 1e-3 second tolerance,
    // so a result that lands on a neighbouring day fails even when its seconds are close.
    if (a.year == b.year && a.month == b.month && a.day == b.day && std::fabs(secondsOfDay(a) - secondsOfDay(b)) < 1e-3)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << ::testing::PrintToString(a) << " differs from " << ::testing::PrintToString(b);
    return failure;
}

// One reference pair: a calendar date and the Julian date it must convert to, checked in both
// directions by ConvertsBothWays.
struct KnownDate {
    CalendarDate date;
    double jd;
};

void PrintTo(const KnownDate& c, std::ostream* os)
{
    PrintTo(c.date, os);
    *os << " = JD " << c.jd;
}

class KnownDateTest : public ::testing::TestWithParam<KnownDate> { };

TEST_P(KnownDateTest, ConvertsBothWays)
{
    const KnownDate& c = GetParam();
    // 1e-8 days is about 0.86 ms; the reverse direction goes through sameMoment because
    // fromJulian's seconds carry rounding from the fraction of the day.
    EXPECT_NEAR(toJulian(c.date), c.jd, 1e-8);
    EXPECT_TRUE(sameMoment(fromJulian(c.jd), c.date));
}

// The list spans both sides of the Gregorian reform and reaches back to year -4712, whose noon is
// Julian date 0; earlier years are written with a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Calendar, KnownDateTest,
    ::testing::Values(KnownDate{{2000, 1, 1, 12, 0, 0}, 2451545.0},
                      // The Gregorian reform: 4 October 1582 (Julian) was followed by 15 October.
                      KnownDate{{1582, 10, 15, 0, 0, 0}, 2299160.5}, KnownDate{{1582, 10, 4, 0, 0, 0}, 2299159.5},
                      KnownDate{{1858, 11, 17, 0, 0, 0}, 2400000.5}, KnownDate{{1957, 10, 4, 19, 26, 24}, 2436116.31},
                      KnownDate{{1987, 6, 19, 12, 0, 0}, 2446966.0}, KnownDate{{1988, 1, 27, 0, 0, 0}, 2447187.5},
                      KnownDate{{1600, 12, 31, 0, 0, 0}, 2305812.5}, KnownDate{{837, 4, 10, 7, 12, 0}, 2026871.8},
                      KnownDate{{333, 1, 27, 12, 0, 0}, 1842713.0}, KnownDate{{-584, 5, 28, 15, 7, 12}, 1507900.13},
                      KnownDate{{-1000, 7, 12, 12, 0, 0}, 1356001.0}, KnownDate{{-4712, 1, 1, 12, 0, 0}, 0.0}));

// Values that are exact in binary must come back with EXPECT_EQ, without any tolerance, which
// compares every field through CalendarDate's equality.
TEST(CalendarDateTest, ExactValuesComeBackFieldForField)
{
    EXPECT_EQ(toJulian({2000, 1, 1, 12, 0, 0}), 2451545.0);
    EXPECT_EQ(fromJulian(2451545.0), (CalendarDate{2000, 1, 1, 12, 0, 0}));
    EXPECT_EQ(fromJulian(2299160.5), (CalendarDate{1582, 10, 15, 0, 0, 0}));
    EXPECT_EQ(fromJulian(2299159.5), (CalendarDate{1582, 10, 4, 0, 0, 0}));
    // The two days on either side of the reform are one Julian day apart even though their day
    // numbers differ by 11.
    EXPECT_EQ(toJulian({1582, 10, 15, 0, 0, 0}) - toJulian({1582, 10, 4, 0, 0, 0}), 1.0);
}

TEST(CalendarDateTest, DaysSkippedByTheReformCountAsJulianCalendarDates)
{
    // 10 October 1582 never happened in the Gregorian calendar; as a Julian
    // calendar date it is 20 October.
    EXPECT_EQ(toJulian({1582, 10, 10, 0, 0, 0}), 2299165.5);
    // fromJulian gives back the Gregorian date 20 October, so a date inside the gap is not
    // restored as written; RoundTripTest uses no such date.
    EXPECT_EQ(fromJulian(2299165.5), (CalendarDate{1582, 10, 20, 0, 0, 0}));
}

class RoundTripTest : public ::testing::TestWithParam<CalendarDate> { };

TEST_P(RoundTripTest, FromJulianUndoesToJulian)
{
    const CalendarDate& d = GetParam();
    EXPECT_TRUE(sameMoment(fromJulian(toJulian(d)), d));
}

// Year 0 and year -1 both appear, and year 0 keeps 29 February. Century years check the leap
// rules: 1000 and 1500 keep 29 February under the Julian calendar, 1600 and 2000 keep it under the
// Gregorian calendar, and 1700 and 1900 are tested only on 28 February and 1 March.
INSTANTIATE_TEST_SUITE_P(Centuries, RoundTripTest,
                         ::testing::Values(CalendarDate{-4712, 1, 1, 12, 0, 0}, CalendarDate{-4000, 3, 1, 6, 0, 0},
                                           CalendarDate{-1, 12, 31, 23, 59, 30}, CalendarDate{0, 2, 29, 18, 0, 0},
                                           CalendarDate{1, 1, 1, 0, 0, 0}, CalendarDate{1000, 2, 29, 6, 30, 0},
                                           CalendarDate{1500, 2, 29, 12, 0, 0}, CalendarDate{1582, 10, 4, 23, 59, 30},
                                           CalendarDate{1582, 10, 15, 0, 0, 30}, CalendarDate{1600, 2, 29, 12, 0, 0},
                                           CalendarDate{1700, 2, 28, 12, 0, 0}, CalendarDate{1700, 3, 1, 0, 0, 0},
                                           CalendarDate{1900, 2, 28, 21, 45, 0}, CalendarDate{1900, 3, 1, 3, 0, 0},
                                           CalendarDate{1999, 12, 31, 23, 59, 59}, CalendarDate{2000, 2, 29, 12, 0, 0},
                                           CalendarDate{2024, 7, 31, 9, 41, 17.25},
                                           CalendarDate{2100, 12, 31, 18, 0, 0}, CalendarDate{3000, 6, 15, 10, 5, 2.5},
                                           CalendarDate{9999, 12, 31, 12, 0, 0}));

struct FormatCase {
    CalendarDate date;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.text;
}

class FormatDateTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatDateTest, WritesWeekdayDateAndWholeSeconds)
{
    // formatDate drops fractional seconds instead of rounding them, so 23:59:59.99 prints as
    // 23:59:59 and never rolls over to the next minute or day.
    EXPECT_EQ(formatDate(GetParam().date), GetParam().text);
}

// Negative years print with a leading minus sign. The last three cases check that the weekday
// stays right for dates whose Julian date is zero or negative.
INSTANTIATE_TEST_SUITE_P(Texts, FormatDateTest,
                         ::testing::Values(FormatCase{{2000, 1, 1, 12, 0, 0}, "Saturday 2000/01/01 12:00:00"},
                                           FormatCase{{2000, 1, 1, 0, 0, 0}, "Saturday 2000/01/01 00:00:00"},
                                           FormatCase{{2000, 1, 1, 23, 59, 59.99}, "Saturday 2000/01/01 23:59:59"},
                                           FormatCase{{1582, 10, 4, 0, 0, 0}, "Thursday 1582/10/04 00:00:00"},
                                           FormatCase{{1582, 10, 15, 0, 0, 0}, "Friday 1582/10/15 00:00:00"},
                                           FormatCase{{1954, 6, 30, 0, 0, 0}, "Wednesday 1954/06/30 00:00:00"},
                                           FormatCase{{1969, 7, 20, 20, 17, 40.9}, "Sunday 1969/07/20 20:17:40"},
                                           FormatCase{{2024, 2, 26, 7, 5, 3}, "Monday 2024/02/26 07:05:03"},
                                           FormatCase{{2024, 2, 27, 7, 5, 3}, "Tuesday 2024/02/27 07:05:03"},
                                           // Julian day 0 is a Monday; the day before it must be a Sunday even
                                           // though its Julian date is negative.
                                           FormatCase{{-4712, 1, 1, 12, 0, 0}, "Monday -4712/01/01 12:00:00"},
                                           FormatCase{{-4713, 12, 31, 12, 0, 0}, "Sunday -4713/12/31 12:00:00"},
                                           FormatCase{{-4713, 12, 31, 0, 0, 0}, "Sunday -4713/12/31 00:00:00"}));

struct ReadCase {
    const char* attributes;
    CalendarDate expected;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << "<DATE " << c.attributes << "/>";
}

class ReadDateTest : public ::testing::TestWithParam<ReadCase> { };

// readDate is given this as the current time, and every field the element does not set is copied
// from it.
const CalendarDate now{2024, 5, 17, 8, 30, 15};

TEST_P(ReadDateTest, TakesJulianDateOrOverridesFieldsOfNow)
{
    QDomDocument doc;
    // ASSERT stops the case if the spliced text is not well-formed XML, so a malformed case cannot
    // pass as a readDate result.
    ASSERT_TRUE(doc.setContent(QString("<DATE %1/>").arg(GetParam().attributes)));
    EXPECT_EQ(readDate(doc.documentElement(), now), GetParam().expected);
}

// Fields are overridden one by one: HOUR=0 with SECOND=12.75 changes those two and keeps minute 30
// and the date from now.
INSTANTIATE_TEST_SUITE_P(
    Attributes, ReadDateTest,
    ::testing::Values(
        ReadCase{"", now}, ReadCase{"YEAR=\"2010\"", {2010, 5, 17, 8, 30, 15}},
        ReadCase{"YEAR=\"1969\" MONTH=\"7\" DAY=\"20\" HOUR=\"20\" MINUTE=\"17\" SECOND=\"40.5\"",
                 {1969, 7, 20, 20, 17, 40.5}},
        ReadCase{"HOUR=\"0\" SECOND=\"12.75\"", {2024, 5, 17, 0, 30, 12.75}},
        ReadCase{"JULIANDATE=\"2451545.0\"", {2000, 1, 1, 12, 0, 0}},
        // JULIANDATE wins; nothing else is looked at.
        ReadCase{"YEAR=\"1999\" JULIANDATE=\"2451545\" MINUTE=\"5\"", {2000, 1, 1, 12, 0, 0}},
        // Values that are not numbers read as 0 (with a message); "nan" and
        // "inf" are not numbers either.
        ReadCase{"JULIANDATE=\"x\"", {-4712, 1, 1, 12, 0, 0}}, ReadCase{"JULIANDATE=\"nan\"", {-4712, 1, 1, 12, 0, 0}},
        ReadCase{"MONTH=\"May\"", {2024, 0, 17, 8, 30, 15}}, ReadCase{"SECOND=\"inf\"", {2024, 5, 17, 8, 30, 0}},
        // Out of the range the day count can hold: the current value stays.
        ReadCase{"JULIANDATE=\"1e300\"", now}, ReadCase{"YEAR=\"-2147483648\" DAY=\"3\"", {2024, 5, 3, 8, 30, 15}},
        ReadCase{"YEAR=\"99999999999\"", {0, 5, 17, 8, 30, 15}}));

// A field outside its calendar range is counted on from (month 0 is the
// December before), and the date it gives is not what the file seems to say.
TEST(ReadDateWarningTest, FieldsOutsideTheirCalendarRangeAreCountedOnWithAWarning)
{
    // Each attribute set is read on its own, and a MessageCapture is declared just before each
    // call so that only that call's messages are checked.
    struct Case {
        const char* attributes;
        const char* warning; // nullptr: silent
    } cases[] = {
        {"MONTH=\"0\"", "MONTH=\"0\": outside 1 to 12; the date is counted on from it"},
        {"DAY=\"32\"", "DAY=\"32\": outside 1 to 31; the date is counted on from it"},
        {"HOUR=\"-1\"", "HOUR=\"-1\": outside 0 to 23; the date is counted on from it"},
        {"MINUTE=\"60\"", "MINUTE=\"60\": outside 0 to 59; the date is counted on from it"},
        {"YEAR=\"-44\" MONTH=\"3\" DAY=\"15\" HOUR=\"0\" MINUTE=\"59\"", nullptr},
    };
    for (const Case& c : cases) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(QString("<DATE %1/>").arg(c.attributes)));
        MessageCapture cap;
        readDate(doc.documentElement(), now);
        // A warning is matched as a substring through containsPart, so surrounding text does not
        // matter; a silent case must leave no message at all.
        if (c.warning)
            EXPECT_TRUE(cap.containsPart(c.warning)) << c.attributes;
        else
            EXPECT_TRUE(cap.messages().empty()) << c.attributes;
    }
}

TEST(ReadDateNowTest, NullElementGivesTheCurrentUtcTime)
{
    // Builds a Julian date from Qt's UTC date and time using whole seconds only, without the
    // milliseconds Qt also keeps.
    const auto julianOf = [](const QDateTime& t) {
        const QDate d = t.date();
        const QTime c = t.time();
        return toJulian({d.year(), d.month(), d.day(), c.hour(), c.minute(), double(c.second())});
    };
    const double before = julianOf(QDateTime::currentDateTimeUtc());
    // With a null element and no second argument readDate takes the current UTC time, which is
    // checked by bracketing the call between two clock readings instead of against a fixed value.
    const double jd = toJulian(readDate(QDomElement()));
    const double after = julianOf(QDateTime::currentDateTimeUtc());
    EXPECT_GE(jd, before);
    EXPECT_LE(jd, after);
}

TEST(ClockTest, AdvancesBySpeedUpTimesRealTime)
{
    const double start = 2451545.0;
    // At the default speed-up of 100 a simulated day passes in 14.4 real minutes.
    EXPECT_NEAR(advanceJulianDate(start, 14.4 * 60 * 1000, 100), start + 1.0, 1e-9);
    // Elapsed real milliseconds times the speed-up, divided by 86 400 000, gives days, so 86 400
    // 000 ms at speed 1 is exactly one day.
    EXPECT_NEAR(advanceJulianDate(start, 86400.0 * 1000, 1), start + 1.0, 1e-9);
    // 10 ms at a speed-up of 1e6 is 1e7 simulated milliseconds, about 0.1157 days.
    EXPECT_NEAR(advanceJulianDate(start, 10, 1e6), start + 10.0 * 1e6 / 86400000.0, 1e-9);
    // Zero elapsed time must leave the date exactly as it was, not just within a tolerance.
    EXPECT_EQ(advanceJulianDate(start, 0, 100), start);
}

} // namespace
