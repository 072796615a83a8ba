# What `cmake --install` lays out, and the Debian package CPack makes of it:
# the application, its desktop entry, icons and AppStream metainfo, and the
# simulator plug-in folder for the user to copy into X-Plane.
include(GNUInstallDirs)

set(JOVRA_APP_ID com.jovra.Desktop)
set(dist ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS jovra-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dist}/${JOVRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${JOVRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/${JOVRA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(TARGETS OrvaneBridge LIBRARY DESTINATION ${CMAKE_INSTALL_DATADIR}/jovra-desktop/OrvaneBridge/64)

# Panels and menus that draw no SVG take the PNG sizes, rendered from the one drawing.
find_program(JOVRA_RSVG_CONVERT rsvg-convert REQUIRED)
set(pngs)
foreach(size 16 24 32 48 64 128 256 512)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/${JOVRA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${JOVRA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${dist}/${JOVRA_APP_ID}.svg
    DEPENDS ${dist}/${JOVRA_APP_ID}.svg VERBATIM)
  list(APPEND pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(jovra_icons ALL DEPENDS ${pngs})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jovra-desktop)
set(CPACK_PACKAGE_VENDOR JOVRA)
set(CPACK_PACKAGE_CONTACT "JOVRA <support@jovra.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Webcam head tracking for the X-Plane flight simulator")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the landmark model,
# the camera's GStreamer elements and Qt's X11 platform plug-in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libdlib-data, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libavahi-compat-libdnssd1, gstreamer1.0-libav")
include(CPack)
