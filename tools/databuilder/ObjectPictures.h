#pragma once
// Pictures of the surface objects: a house facade, three plants and a rock.
//
// The engine keys out the colour of a picture's lower-left pixel (every pixel
// within 10 of it in each channel becomes transparent). So the facade's
// windows and the plants' backgrounds are painted in exactly that colour, and
// nothing that must stay opaque comes near it.
//
// The facade is one storey and one window bay: the engine repeats it every
// 5 m. Its lower-left tenth is plain wall, because ceilings, floors, roofs and
// foundations take their colour from that corner.
#include "tools/databuilder/ImageFiles.h"

#include <string>
#include <vector>

// Key colours: window glass on the facade, the dark green behind the plants
// (so the filtered fringe of a leaf darkens rather than turning pink), and
// black for the one keyed pixel of the rock.
constexpr std::uint8_t kWindowKey[3] = {30, 50, 70};
constexpr std::uint8_t kPlantKey[3] = {30, 60, 20};
constexpr std::uint8_t kRockKey[3] = {0, 0, 0};

Picture makeFacadePicture(int size = 128);
// A tuft of pale blades, meant for a kind that takes the ground colour.
Picture makeGrassPicture(int size = 64);
Picture makeBushPicture(int size = 64);
// Twice as high as wide.
Picture makeConiferPicture(int width = 64);
// Wraps around horizontally (the rock's texture goes once round it).
Picture makeRockPicture(int width = 128, int height = 64);

struct ObjectPicture {
    std::string fileName; // relative to the data folder
    Picture picture;
};
// Every surface-object picture with the file it belongs in.
std::vector<ObjectPicture> makeObjectPictures();
