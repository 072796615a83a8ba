# What `cmake --install` lays out, and the Debian package CPack makes of it:
# the application, its desktop entry, icons, AppStream metainfo and manual page,
# its documents under share/doc, and the simulator plug-in folder for the user
# to copy into X-Plane.
include(GNUInstallDirs)

set(JOVRA_APP_ID com.jovra.Desktop)
set(dist ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS jovra-desktop RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dist}/${JOVRA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${JOVRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${dist}/${JOVRA_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Machine code belongs under lib/, never share/; lib/jovra-desktop is the
# package's own folder, found by the user, not by the dynamic linker.
install(TARGETS OrvaneBridge LIBRARY DESTINATION lib/jovra-desktop/OrvaneBridge/64)

# The manual page and the changelog are installed compressed, as Debian expects;
# -n keeps name and time out of the archive, so a rebuild gives the same bytes.
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/jovra-desktop)
set(man ${PROJECT_BINARY_DIR}/doc/jovra-desktop.1.gz)
set(changelog ${PROJECT_BINARY_DIR}/doc/changelog.gz)
# The README's user part: every section but those for developers, which name
# files of the source tree the package does not hold. The program's messages
# send the user to the README, so it comes with the package.
set(readme ${PROJECT_BINARY_DIR}/doc/README.md)
add_custom_command(OUTPUT ${man} ${changelog} ${readme}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/doc
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${dist}/jovra-desktop.1 ${man}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${dist}/changelog ${changelog}
  COMMAND sh -c "awk '/^## /{ skip = /^## (Set up|Build the package|Layout|Code style)/ } !skip' \"$1\" > \"$2\""
          sh ${PROJECT_SOURCE_DIR}/README.md ${readme}
  DEPENDS ${dist}/jovra-desktop.1 ${dist}/changelog ${PROJECT_SOURCE_DIR}/README.md VERBATIM)
add_custom_target(jovra_docs ALL DEPENDS ${man} ${changelog} ${readme})
install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dist}/copyright ${changelog} ${readme} DESTINATION ${docdir})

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
# The long description, one paragraph a line group; CPack indents it and turns
# the empty line into the paragraph mark.
set(CPACK_PACKAGE_DESCRIPTION "\
JOVRA Desktop turns a webcam into a head tracker for pilots of the X-Plane
flight simulator running on the same computer. It follows the face in every
camera frame and moves the pilot's view in the cockpit through the OrvaneBridge
plug-in, which the package ships for the user to copy into X-Plane. Camera
images are processed in memory only and never saved or sent.

It records every flight, scores the landing and the approach, keeps a pilot
rating with a written debrief, and shows a floating Flight Bar with
instruments, a moving map, nearby runways and the Pilot Review.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the landmark model,
# the camera's GStreamer elements and Qt's X11 platform plug-in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libdlib-data, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-qpa-plugins")
# The base map's coastlines come from GSHHG; the detailed set is larger.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libavahi-compat-libdnssd1, gstreamer1.0-libav, gmt-gshhg-low")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gmt-gshhg-high")
include(CPack)
