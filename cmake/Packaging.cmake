# Install layout, the Debian package and the check of both.
#
# The program reads and writes its files beside its executable, so the
# executable, its language files and pictures go into one folder; the
# launcher on the PATH runs a per-user copy of that folder's program.

set(PESADES_APP_ID "org.pesades.Pesades" CACHE STRING
  "Reverse-DNS id of the desktop entry and of the icon")
set(PESADES_MAINTAINER "Pesades maintainers <maintainers@pesades.invalid>" CACHE STRING
  "Maintainer named in the Debian package")

set(pesades_packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(pesades_assets_dir ${PROJECT_SOURCE_DIR}/assets)
# The launcher finds the program as ../lib/pesades from its own folder.
set(pesades_program_dir lib/pesades)

install(TARGETS pesades RUNTIME DESTINATION ${pesades_program_dir})
install(FILES ${pesades_assets_dir}/LANGUAGE_ESP.dat ${pesades_assets_dir}/LANGUAGE_ENG.dat
  DESTINATION ${pesades_program_dir})
file(GLOB pesades_pictures CONFIGURE_DEPENDS ${pesades_assets_dir}/*.png)
install(FILES ${pesades_pictures} DESTINATION ${pesades_program_dir})
install(PROGRAMS ${pesades_packaging_dir}/pesades.sh DESTINATION bin RENAME pesades)
# Our licence, where Debian looks for it. The package redistributes nothing
# of others: Qt and the C++ runtime come from Debian's own packages, with
# their notices.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/pesades RENAME copyright)

foreach(size IN ITEMS 16 32 48 64 128 256)
  install(FILES ${pesades_assets_dir}/app-${size}.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps
    RENAME ${PESADES_APP_ID}.png)
endforeach()

install(CODE "
  set(PESADES_APP_ID [==[${PESADES_APP_ID}]==])
  set(PESADES_DESKTOP_TEMPLATE [==[${pesades_packaging_dir}/pesades.desktop.in]==])
  set(PESADES_STAGING_ROOT [==[${CMAKE_BINARY_DIR}/packaging]==])
")
install(SCRIPT ${pesades_packaging_dir}/DesktopEntry.cmake)
# The collector: one systemd service and timer per station, disabled until
# the user enables an instance (the package enables nothing).
install(CODE "
  set(PESADES_SYSTEMD_SOURCES [==[${pesades_packaging_dir}/systemd]==])
")
install(SCRIPT ${pesades_packaging_dir}/SystemdUnits.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pesades)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PESADES_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "import the records stored in a weighing indicator")
set(CPACK_PACKAGE_DESCRIPTION [[
A small desktop utility that downloads the weighing records stored in
a weighing indicator connected to a serial port (a USB serial adapter
or a built-in port) and saves them to a text file. While idle it shows
whether the indicator answers. Texts in Spanish and English.
From the command line it also collects from several indicators, each
on its own schedule, adding every record to its file exactly once
(systemd timers per station, disabled until enabled).]])
# Installed with DESTDIR, so that the desktop entry names the launcher by its
# final path, not by the staging one.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PESADES_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
# Qt's own texts (buttons, the file dialog) in Spanish.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(PESADES_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PESADES_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-translations-l10n, libc6, libstdc++6, libqt6core6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6widgets6 (>= 6.2), libqt6serialport6 (>= 6.2)")
endif()
include(CPack)

if(BUILD_TESTING)
  add_test(NAME packaging_install
    COMMAND /bin/sh ${pesades_packaging_dir}/check-install.sh
      ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR} ${pesades_assets_dir} ${PESADES_APP_ID})
  set_tests_properties(packaging_install PROPERTIES TIMEOUT 60)
endif()
