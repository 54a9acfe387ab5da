#pragma once
// Writer for MilkShape 3D binary models: the inverse of readMs3d. The data
// builder makes the aircraft with it, and tests make fixtures with it. The
// output carries the empty animation block that other ms3d readers expect
// after the materials.
#include "objects/Ms3dReader.h"

#include <cstdint>
#include <string>
#include <vector>

struct Ms3dWriteOptions {
    int version = 4;
    std::vector<std::string> groupNames; // missing names become "group<N>"
    std::vector<std::string> materialNames; // missing names become "material<N>"
    bool animationBlock = true; // fps, time, frame count, no joints
};

// Triangle t values are expected bottom-up (as readMs3d returns them) and are
// stored top-down. Texts longer than their fixed fields are cut.
std::vector<std::uint8_t> writeMs3d(const ModelData& model, const Ms3dWriteOptions& options = {});
