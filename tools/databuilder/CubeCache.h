#pragma once
// The engine keeps six cube pictures per body under Data/cubemaps and reads
// them at every start instead of computing them again. They follow from the
// body's element in the planet list, the files that element names, and the
// engine's colour and height code. The builder keeps a key of all of that
// beside them ("<body>cube.key") and removes a body's pictures when its key
// changes, so neither a new input file nor new code leaves a stale picture.
#include <QDomElement>

#include <filesystem>
#include <string>
#include <vector>

// Raise when the cube pictures change for the same inputs in a way the hash of
// the engine's sources (below) does not see.
constexpr int kCubeCacheVersion = 1;

// Hash of the engine sources that compute cube pictures, taken by the build
// (a code change there is a new key); empty where the build gave none.
const char* cubeCodeHash();

// A body's key: hex SHA-256 of the version, the code hash, the element (tag,
// attributes in name order, child elements in order) and the bytes of every
// file the element or its children name as "Data/...", read under `dataRoot`
// (a missing file counts as missing, which is part of the key too).
std::string cubeCacheKey(const QDomElement& body, const std::filesystem::path& dataRoot,
                         int version = kCubeCacheVersion);

// The key file of a body, relative to the data folder.
std::string cubeKeyFile(const std::string& bodyName);

// Removes the six cube pictures of a body; returns how many there were.
int removeCubePictures(const std::filesystem::path& dataRoot, const std::string& bodyName);

// For every PLANET and STAR of the planet list whose stored key differs from
// its key now: removes its cube pictures and stores the new key. Returns the
// names of those bodies. A planet list that cannot be read changes nothing.
std::vector<std::string> refreshCubeCaches(const std::filesystem::path& dataRoot,
                                           const std::filesystem::path& planetsXml);
