/*
 * Checks how a PLAYER element's attributes become a start point and how the player is placed from
 * it. readStartPoint marks a place geographic only when latitude and longitude are both given,
 * fills a missing altitude, heading and pitch with defaults, and reports and replaces each
 * unusable value. placeAtStart then puts the player above the body along the latitude and
 * longitude direction, turned to the heading and pitch, or 10 km out on +z when there is no place.
 */
#include "app/Attitude.h"
#include "app/StartPoint.h"
#include "common/MessageCapture.h"
#include "scene/C3DObject.h"

#include <QDomDocument>
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Parses a literal into the one static document and returns its root; each call replaces that
// content, so the element is read before the next call.
QDomElement element(const char* xml)
{
    static QDomDocument doc; // keeps the element alive for the caller
    doc.setContent(QString::fromUtf8(xml));
    return doc.documentElement();
}

TEST(StartPoint, ReadsThePlaceOrKeepsTheOldStart)
{
    // FILENAME and PARENT alone give no geographic place.
    const StartPoint none = readStartPoint(element(R"(<PLAYER FILENAME="x" PARENT="Earth"/>)"));
    EXPECT_FALSE(none.geographic);
    // Latitude alone is not a place.
    EXPECT_FALSE(readStartPoint(element(R"(<PLAYER LATITUDE="5"/>)")).geographic);
    const StartPoint full = readStartPoint(
        element(R"(<PLAYER LATITUDE="5.5" LONGITUDE="-74" ALTITUDE="6000" HEADING="180" PITCH="-12"/>)"));
    EXPECT_TRUE(full.geographic);
    EXPECT_EQ(full.latitude, 5.5);
    EXPECT_EQ(full.longitude, -74.0);
    EXPECT_EQ(full.altitude, 6000.0);
    EXPECT_EQ(full.heading, 180.0);
    EXPECT_EQ(full.pitch, -12.0);
    // Only latitude and longitude are required; altitude defaults to 10000 m, heading and pitch to
    // 0.
    const StartPoint defaults = readStartPoint(element(R"(<PLAYER LATITUDE="1" LONGITUDE="2"/>)"));
    EXPECT_EQ(defaults.altitude, 10000.0);
    EXPECT_EQ(defaults.heading, 0.0);
    EXPECT_EQ(defaults.pitch, 0.0);
}

// A place that is no number, or off the globe, or beyond any solar system,
// would put the jet at an infinite or meaningless position: each such value
// is reported and its fallback used.
TEST(StartPoint, ValuesThatPlaceNothingAreReportedAndReplaced)
{
    struct Case {
        const char* attributes;
        // A pointer to member, so one loop can check whichever value the case spoiled through
        // s.*c.field.
        double StartPoint::*field;
        double expected;
        const char* warning;
    } cases[] = {
        {R"(LATITUDE="nan" LONGITUDE="2")", &StartPoint::latitude, 0.0, R"(LATITUDE="nan": not a finite number)"},
        {R"(LATITUDE="91" LONGITUDE="2")", &StartPoint::latitude, 0.0, R"(LATITUDE="91": must be -90 to 90)"},
        {R"(LATITUDE="1" LONGITUDE="inf")", &StartPoint::longitude, 0.0, R"(LONGITUDE="inf": not a finite number)"},
        {R"(LATITUDE="1" LONGITUDE="1e308")", &StartPoint::longitude, 0.0, R"(LONGITUDE="1e308": must be -360 to 360)"},
        {R"(LATITUDE="1" LONGITUDE="2" ALTITUDE="1e308")", &StartPoint::altitude, 10000.0,
         R"(ALTITUDE="1e308": must be -10000000 to 1e12 metres; using 10000)"},
        {R"(LATITUDE="1" LONGITUDE="2" ALTITUDE="high")", &StartPoint::altitude, 0.0,
         R"(ALTITUDE="high": not a finite)"},
        {R"(LATITUDE="1" LONGITUDE="2" HEADING="-inf")", &StartPoint::heading, 0.0, R"(HEADING="-inf": not a finite)"},
        {R"(LATITUDE="1" LONGITUDE="2" PITCH="120")", &StartPoint::pitch, 0.0, R"(PITCH="120": must be -90 to 90)"},
    };
    // A fresh capture per case keeps each warning apart. The place stays geographic because a
    // fallback is used: an out-of-range altitude gets 10000, text that is no number gets 0.
    for (const Case& c : cases) {
        MessageCapture cap;
        const StartPoint s = readStartPoint(element((std::string("<PLAYER ") + c.attributes + "/>").c_str()));
        EXPECT_TRUE(s.geographic) << c.attributes;
        EXPECT_EQ(s.*c.field, c.expected) << c.attributes;
        EXPECT_TRUE(cap.containsPart(c.warning)) << c.attributes;
    }
}

TEST(StartPoint, PlacesOverTheGeographicPointFacingTheHeading)
{
    C3DBase body; // not a planet: sea level is its bounding sphere
    body.boundingRadius = 1000.0;
    struct Case {
        double lat, lon, heading, pitch;
        Vector3d up;
    } cases[] = {
        {0, 0, 0, 0, Vector3d(0, 0, 1)},
        {0, 90, 90, -10, Vector3d(1, 0, 0)},
        {45, -90, 270, 5, Vector3d(-std::sqrt(0.5), std::sqrt(0.5), 0)},
        {-30, 180, 135, -45, Vector3d(0, -0.5, -std::sqrt(0.75))},
    };
    for (const auto& c : cases) {
        StartPoint s;
        s.geographic = true;
        s.latitude = c.lat;
        s.longitude = c.lon;
        // Altitude 500 over radius 1000 puts each player 1500 from the centre along up: latitude
        // 0, longitude 0 is +z, longitude 90 is +x, and latitude -30 at longitude 180 gives (0,
        // -0.5, -sqrt 0.75).
        s.altitude = 500.0;
        s.heading = c.heading;
        s.pitch = c.pitch;
        C3DObject player;
        player.parent = &body;
        placeAtStart(player, body, s);
        EXPECT_NEAR((player.position - c.up * 1500.0).length(), 0.0, 1e-9) << c.lat << " " << c.lon;
        // Heading, pitch and roll are measured against the local up with +y as north; roll must be
        // 0 in every case.
        const Attitude a = attitudeOf(player.orientation, c.up, Vector3d(0, 1, 0));
        EXPECT_NEAR(a.heading, c.heading, 1e-6) << c.lat << " " << c.lon;
        EXPECT_NEAR(a.pitch, c.pitch, 1e-6) << c.lat << " " << c.lon;
        EXPECT_NEAR(a.roll, 0.0, 1e-6) << c.lat << " " << c.lon;
    }
    // Without a place: 10 km outside the bounding sphere on +z, as before.
    C3DObject player;
    // A default StartPoint is not geographic, so the old start applies: 1000 + 10000 on +z.
    placeAtStart(player, body, StartPoint{});
    EXPECT_EQ(player.position, Vector3d(0, 0, 11000.0));
}

} // namespace
