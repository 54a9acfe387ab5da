# The builder's pieces are tested directly, and the program itself is run.
target_link_libraries(${target} PRIVATE velmora_databuilder)
add_dependencies(${target} velmora-data)
target_compile_definitions(${target} PRIVATE VELMORA_DATA_TOOL="$<TARGET_FILE:velmora-data>")
