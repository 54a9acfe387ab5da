# The UTM conversions are also offered to other programs: as a small shared
# library with its own header, and as exported symbols of the program itself.
add_library(velmora-utm SHARED ${CMAKE_CURRENT_SOURCE_DIR}/terrain/utmTools.cpp)
set_target_properties(velmora-utm PROPERTIES
  OUTPUT_NAME velmora-utm
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  PUBLIC_HEADER ${CMAKE_CURRENT_SOURCE_DIR}/terrain/utmTools.h)
target_include_directories(velmora-utm PUBLIC
  $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
  $<INSTALL_INTERFACE:include/velmora>)
target_compile_options(velmora-utm PRIVATE -Wall -Wextra)

include(GNUInstallDirs)
install(TARGETS velmora-utm
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/velmora)

# The program links the engine as a static library, from which the linker only
# takes what the program calls. Name one conversion as undefined so the whole
# UTM object comes along; ENABLE_EXPORTS then puts its functions into the
# program's dynamic symbol table.
if(TARGET velmora)
  target_link_options(velmora PRIVATE "LINKER:--undefined=_ZN8utmTools9utminvintEdddl")
endif()
