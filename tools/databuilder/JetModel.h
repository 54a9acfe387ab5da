#pragma once
// The player's aircraft: a small fighter jet built from lofted sections, with
// its three skins. It looks along -z with +y up (the engine's convention for
// every object), is about 15 m long, and uses one material of each kind the
// model renderer knows: an ordinary skin, an environment-mapped metal
// ("envmap" in the texture name) and a see-through canopy ("glass" in the
// name), plus an untextured dark material for intakes and the exhaust.
#include "objects/Ms3dReader.h"
#include "tools/databuilder/ImageFiles.h"

#include <string>
#include <vector>

struct JetSkin {
    std::string fileName; // relative to the model's folder
    Picture picture;
};

ModelData makeJetModel();
// Group names in mesh order (the ms3d file keeps them for modelling tools).
std::vector<std::string> jetGroupNames();
std::vector<std::string> jetMaterialNames();
std::vector<JetSkin> makeJetSkins();
