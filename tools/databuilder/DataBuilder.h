#pragma once
// Makes the generated part of the Data/ tree: font picture, black picture,
// terrain blend masks, water caustics and the aircraft with its skins.
#include "tools/databuilder/FontPicture.h"
#include "tools/databuilder/OutputFiles.h"
#include "tools/databuilder/RingPicture.h"

#include <string>

// The FONT element values that go with the font picture.
FontLayout fontLayout();
// Where the font picture goes, relative to the data folder.
const char* fontPictureName();

// Writes every generated file under out.directory(). Returns false when a
// file could not be written or no usable font was found. The ring picture is
// `ring` when given (one made from real data), else the procedural bands.
bool buildData(OutputFiles& out, const RingPixels* ring = nullptr);
