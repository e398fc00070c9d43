# Run at install time: writes the collector's systemd units, the station
# runner and the schedule generator with the installed paths, whatever the
# prefix (/usr for the Debian package). Expects PESADES_SYSTEMD_SOURCES (the
# templates' folder) and PESADES_STAGING_ROOT (a folder in the build tree).

set(PESADES_LAUNCHER "${CMAKE_INSTALL_PREFIX}/bin/pesades")
set(PESADES_STATION "${CMAKE_INSTALL_PREFIX}/lib/pesades/pesades-station")
if(NOT PESADES_STATION MATCHES "^[A-Za-z0-9/._+-]+$")
  message(WARNING "The systemd units name ${PESADES_STATION}, which systemd reads only without blanks or quotes.")
endif()

# A folder of its own: a package build and an install may run at once.
string(RANDOM LENGTH 12 token)
set(staging "${PESADES_STAGING_ROOT}/systemd-${token}")
set(readable OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(runnable OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
foreach(unit pesades-import@.service pesades-import@.timer)
  configure_file("${PESADES_SYSTEMD_SOURCES}/${unit}.in" "${staging}/${unit}" @ONLY)
  file(INSTALL "${staging}/${unit}" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" PERMISSIONS ${readable})
endforeach()
configure_file("${PESADES_SYSTEMD_SOURCES}/pesades-station.in" "${staging}/pesades-station" @ONLY)
file(INSTALL "${staging}/pesades-station" DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/pesades" PERMISSIONS ${runnable})
configure_file("${PESADES_SYSTEMD_SOURCES}/pesades-stations-generator.in" "${staging}/pesades-stations-generator"
  @ONLY)
file(INSTALL "${staging}/pesades-stations-generator"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system-generators" PERMISSIONS ${runnable})
file(REMOVE_RECURSE "${staging}")
