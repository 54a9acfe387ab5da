# The program as people install it: version text, program, data tree, desktop
# entry, icons, AppStream metainfo, and a Debian package.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/app/CommandLine.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS VELMORA_VERSION="${PROJECT_VERSION}")

include(GNUInstallDirs)
set(VELMORA_APP_ID org.velmora.Velmora)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The data tree: the committed XML worlds and what the data builder made. The
# program finds it as ../share/velmora beside its bin/ folder. Cube images are a
# cache each user's program writes into its own folder: they stay out.
install(CODE "
  if(NOT EXISTS \"${CMAKE_CURRENT_SOURCE_DIR}/Data/font.bmp\")
    message(FATAL_ERROR \"Data/ has no generated files yet: run velmora-data Data (./velmora run does) before installing\")
  endif()")
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Data/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora
  PATTERN cubemaps EXCLUDE
  PATTERN ".stamp*" EXCLUDE)

# Icons in the hicolor sizes, rendered from the built-in XPM when the program is built.
add_executable(velmora-icons ${CMAKE_CURRENT_SOURCE_DIR}/packaging/render_icons.cpp)
target_include_directories(velmora-icons PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(velmora-icons PRIVATE Qt6::Gui)
set(icon_folder ${CMAKE_CURRENT_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${icon_folder}/hicolor/256x256/apps/${VELMORA_APP_ID}.png
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:velmora-icons> ${icon_folder} ${VELMORA_APP_ID}
  DEPENDS velmora-icons ${CMAKE_CURRENT_SOURCE_DIR}/app/VelmoraIcon.h
  COMMENT "Rendering the program icon in the hicolor sizes")
add_custom_target(velmora-icon-files ALL DEPENDS ${icon_folder}/hicolor/256x256/apps/${VELMORA_APP_ID}.png)
# Whoever builds the program can install it.
add_dependencies(velmora velmora-icon-files)
install(DIRECTORY ${icon_folder}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${VELMORA_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${VELMORA_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# cpack -G DEB: one package with everything above. The shared libraries the
# program and libvelmora-utm link are found by dpkg-shlibdeps; what Qt loads at
# run time (the X11 platform plugin) and Mesa's drivers are named by hand.
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
set(CPACK_PACKAGE_CONTACT "The Velmora developers <velmora@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time 3-D flight engine for a configurable solar system")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libgl1-mesa-dri")
include(CPack)
