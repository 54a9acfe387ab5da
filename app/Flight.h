#pragma once
// Handing the player between frames: it rides with the body the camera is near
// (so its coordinates stay small) and is kept above that body's ground.
class C3DBase;
class C3DObject;

// The player becomes a root object without moving or turning in the world.
void releasePlayer(C3DObject& player);

// The player becomes a child of `body`, keeping its world place and heading;
// its speed is reset, so a fast approach stops at the edge of the body's sphere.
void capturePlayer(C3DObject& player, C3DBase& body);

// Sphere of influence of a body, as a surface distance.
double influenceDistance(const C3DBase& body);

// Pushes `object` straight away from the planet's centre until its bounding
// sphere rests on the ground as the planet measures it (planet.distanceTo).
void pushOutOfGround(C3DBase& object, C3DBase& planet);
