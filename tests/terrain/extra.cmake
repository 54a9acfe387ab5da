# PROJ is the independent reference for the UTM conversions.
find_package(PROJ CONFIG REQUIRED)
target_link_libraries(${target} PRIVATE PROJ::proj ${CMAKE_DL_LIBS})
# The shared UTM library is loaded at run time to check what it exports.
add_dependencies(${target} velmora-utm)
target_compile_definitions(${target} PRIVATE VELMORA_UTM_LIBRARY="$<TARGET_FILE:velmora-utm>")
