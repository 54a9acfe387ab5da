# assimp is the independent ms3d reader our reader is checked against; the data
# builder library provides the aircraft it makes.
find_package(assimp CONFIG REQUIRED)
target_link_libraries(${target} PRIVATE assimp::assimp velmora_databuilder)
