// The kinds of surface object a planet declares: PLANT, HOUSE and ROCK
// children become plant, house and rock kinds in document order, a kind that
// lacks a number is left out, and every body has its empty marker.
#include "bodies/BodyTestWorld.h"
#include "bodies/PlanetXml.h"
#include "common/MessageCapture.h"
#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "objects/NyPlant.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A ROCK child is expected to become an NyAsteroid kind, so a dynamic_cast to each kind class
// tells the three apart.
TEST(PlanetSurfaceKinds, ChildrenBecomeKindsInDocumentOrder)
{
    // Collects the messages readConfig emits, so the warning about the dropped PLANT can be
    // checked.
    MessageCapture cap;
    XmlElement e(R"(<PLANET NAME="Garden" TYPE="EARTH" RADIUS="1000000" HEIGHT="1000">
        <ROCK NAME="boulder" WIDTH="3" HEIGHT="2" DENSITY="0.2" MIN_H="0" MAX_H="900"/>
        <PLANT NAME="grass_nocolor" WIDTH="1" HEIGHT="1" DENSITY="0.9" MIN_H="0" MAX_H="500"/>
        <HOUSE NAME="tower" WIDTH="10" HEIGHT="20" DENSITY="0.5" MIN_H="1" MAX_H="300"/>
        <PLANT NAME="broken" WIDTH="1" HEIGHT="1" DENSITY="0.9" MIN_H="0"/>
        <ASTEROID NAME="not on planets" WIDTH="3" HEIGHT="2" DENSITY="0.2" MIN_H="0" MAX_H="900"/>
        <PLANT NAME="bush" WIDTH="2" HEIGHT="2" DENSITY="0.4" MIN_H="0" MAX_H="400"/>
      </PLANET>)");
    auto planet = std::make_unique<NyPlanet>();
    planet->readConfig(e.element);

    // Six children give four kinds: "broken" lacks MAX_H and is dropped, and the ASTEROID child is
    // not taken as a planet kind; ASSERT stops the test before the indexing below could go out of
    // range.
    ASSERT_EQ(planet->surfaceObjects.size(), 4u);
    EXPECT_NE(dynamic_cast<NyAsteroid*>(planet->surfaceObjects[0]), nullptr);
    EXPECT_NE(dynamic_cast<NyPlant*>(planet->surfaceObjects[1]), nullptr);
    EXPECT_NE(dynamic_cast<NyHouse*>(planet->surfaceObjects[2]), nullptr);
    EXPECT_NE(dynamic_cast<NyPlant*>(planet->surfaceObjects[3]), nullptr);
    EXPECT_EQ(planet->surfaceObjects[0]->name, "boulder");
    EXPECT_EQ(planet->surfaceObjects[1]->name, "grass_nocolor");
    EXPECT_EQ(planet->surfaceObjects[2]->name, "tower");
    EXPECT_EQ(planet->surfaceObjects[3]->name, "bush");
    // The tower's MIN_H="1" arrives as the float 1.0.
    EXPECT_FLOAT_EQ(planet->surfaceObjects[2]->minAltitude, 1.0f);
    EXPECT_TRUE(cap.contains("PLANT broken has no MAX_H and is left out"));
    EXPECT_EQ(planet->settlementSpacing, 10);

    // The empty marker is a plain, unconfigured kind that keeps its space.
    ASSERT_NE(planet->emptyObject, nullptr);
    EXPECT_TRUE(planet->emptyObject->blocksSpace);
    EXPECT_EQ(dynamic_cast<NyPlant*>(planet->emptyObject), nullptr);
    EXPECT_EQ(dynamic_cast<NyHouse*>(planet->emptyObject), nullptr);
    EXPECT_EQ(dynamic_cast<NyAsteroid*>(planet->emptyObject), nullptr);
}

// The WATER child gives the planet a water layer, but the PLANT kind stays with the planet itself.
TEST(PlanetSurfaceKinds, LayersCarryNoKinds)
{
    MessageCapture cap;
    XmlElement e(R"(<PLANET NAME="Sea" RADIUS="1000000" HEIGHT="1000"><WATER/>
        <PLANT NAME="reed" WIDTH="1" HEIGHT="2" DENSITY="0.5" MIN_H="0" MAX_H="10"/></PLANET>)");
    auto planet = std::make_unique<NyPlanet>();
    planet->readConfig(e.element);
    EXPECT_EQ(planet->surfaceObjects.size(), 1u);
    // ASSERT here keeps the dereferences below from running on a null layer.
    ASSERT_NE(planet->waterLayer, nullptr);
    EXPECT_TRUE(planet->waterLayer->surfaceObjects.empty());
    EXPECT_NE(planet->waterLayer->emptyObject, nullptr);
}

} // namespace
