#pragma once
// The modelview matrix every drawn object is loaded with (glLoadMatrixd): the
// camera's inverse rotation in the common frame L of object and camera, times the
// object's placement relative to the camera. It maps the object's local
// coordinates into eye coordinates.
#include "scene/Matrix4d.h"

class C3DBase;
class C3DCamera;

Matrix4d modelviewFor(const C3DBase& object, const C3DCamera& camera);
