# Run at install time: writes the desktop entry with the launcher's installed
# path, so that the menu entry works whatever the prefix and whatever the PATH.
# Expects PESADES_APP_ID, PESADES_DESKTOP_TEMPLATE and PESADES_STAGING_ROOT
# (a folder in the build tree).

set(launcher "${CMAKE_INSTALL_PREFIX}/bin/pesades")
if(launcher MATCHES "^[A-Za-z0-9/._+-]+$")
  set(PESADES_EXEC "${launcher}")
else()
  # Quoted as one argument of the Exec key, then escaped as a string value.
  set(arg "${launcher}")
  string(REPLACE "\\" "\\\\" arg "${arg}")
  string(REPLACE "\"" "\\\"" arg "${arg}")
  string(REPLACE "`" "\\`" arg "${arg}")
  string(REPLACE "$" "\\$" arg "${arg}")
  string(REPLACE "%" "%%" arg "${arg}")
  string(REPLACE "\\" "\\\\" PESADES_EXEC "\"${arg}\"")
endif()

# A folder of its own: a package build and an install may run at once.
string(RANDOM LENGTH 12 token)
set(staging "${PESADES_STAGING_ROOT}/desktop-entry-${token}")
configure_file("${PESADES_DESKTOP_TEMPLATE}" "${staging}/${PESADES_APP_ID}.desktop" @ONLY)
file(INSTALL "${staging}/${PESADES_APP_ID}.desktop"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE_RECURSE "${staging}")
