#pragma once
// A Model read from a MilkShape 3D binary file (.ms3d).
#include "objects/Model.h"

class MilkshapeModel : public Model {
public:
    // Reads directory + fileName whole into memory and builds the model from
    // it; on success loads the skins from `directory`. A missing, foreign,
    // unsupported-version, truncated or inconsistent file leaves the model
    // empty and returns false.
    bool load(const std::string& directory, const std::string& fileName) override;
};
