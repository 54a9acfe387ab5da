# The program as people install it: version text, program, data tree, desktop
# entry, icons, AppStream metainfo, and a Debian package.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/app/CommandLine.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS VELMORA_VERSION="${PROJECT_VERSION}")
