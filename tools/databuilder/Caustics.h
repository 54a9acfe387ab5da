#pragma once
// Animated water caustics: the light pattern that a wavy water surface focuses
// onto the ground below. Each frame is made by refracting a dense grid of
// light rays through a sum of travelling waves and collecting where they land.
// Every wave has a whole number of periods across the picture and a whole
// number of cycles over the animation, so the pictures tile seamlessly and the
// last frame leads back into the first.
#include "tools/databuilder/ImageFiles.h"

constexpr int kCausticFrames = 32;
constexpr int kCausticSize = 256;

// Grey picture of frame `frame` (0 ... frames - 1) of a loop of `frames`.
Picture makeCausticFrame(int frame, int frames = kCausticFrames, int size = kCausticSize);
