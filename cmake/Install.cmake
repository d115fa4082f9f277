# Installation rules and the DEB package: the program with its icon, the sample rate file and the
# download scripts; on Linux also the launcher that starts it in the user's own folder and its
# desktop entry.
if(NOT TARGET kalvores)
  return()
endif()

set(KALVORES_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

if(WIN32)
  # A Windows program keeps its rate file and scripts beside it.
  set(KALVORES_BIN_DIR .)
  set(KALVORES_DATA_DIR .)
else()
  # kalvores-launcher finds the program and the files it seeds the user's folder with at these
  # places relative to itself.
  set(KALVORES_BIN_DIR bin)
  set(KALVORES_DATA_DIR share/kalvores)
endif()

# The converter that wget.sh and wget.bat run when the bank's page fails goes beside the program.
install(TARGETS kalvores kalvores-ecb RUNTIME DESTINATION ${KALVORES_BIN_DIR})
# The scripts ship beside the sample rate file; OPTIONAL so that a tree without them still installs.
install(PROGRAMS ${KALVORES_DIST_DIR}/wget.sh DESTINATION ${KALVORES_DATA_DIR} OPTIONAL)
install(FILES ${KALVORES_DIST_DIR}/wget.bat DESTINATION ${KALVORES_DATA_DIR} OPTIONAL)

# The rate file holds the rates of the last update once the program has run: a new install
# never replaces one that is there.
install(CODE "set(KALVORES_SEED_RATES [[${KALVORES_DIST_DIR}/kalvores.txt]])
set(KALVORES_RATES_DIR [[${KALVORES_DATA_DIR}]])")
install(CODE [[
  set(_kalvoresRatesDir "${CMAKE_INSTALL_PREFIX}/${KALVORES_RATES_DIR}")
  if(EXISTS "$ENV{DESTDIR}${_kalvoresRatesDir}/kalvores.txt")
    message(STATUS "Kept: $ENV{DESTDIR}${_kalvoresRatesDir}/kalvores.txt")
  else()
    file(INSTALL DESTINATION "${_kalvoresRatesDir}" TYPE FILE FILES "${KALVORES_SEED_RATES}")
  endif()
]])

if(UNIX AND NOT APPLE)
  install(PROGRAMS ${KALVORES_DIST_DIR}/kalvores-launcher DESTINATION ${KALVORES_BIN_DIR})
  install(FILES ${KALVORES_DIST_DIR}/kalvores.desktop DESTINATION share/applications)
  # MAINICON, the window icon, is 64 x 64.
  install(FILES ${PROJECT_SOURCE_DIR}/resources/kalvores.png DESTINATION share/icons/hicolor/64x64/apps)
endif()

# cpack -G DEB in the build folder makes kalvores_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME kalvores)
set(CPACK_PACKAGE_VENDOR "Kalvores project")
set(CPACK_PACKAGE_CONTACT "Kalvores project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Currency converter with the euro exchange rates of the Banque de France")
set(CPACK_PACKAGE_DESCRIPTION
    "Kalvores shows the euro exchange rates of 31 currencies, converts an amount from one currency to another and updates its rates from the page that the Banque de France publishes. Its user interface is in French.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links come from dpkg-shlibdeps (package dpkg-dev); what is loaded or
# run only at run time is named here: Qt's platform plugins and the download tool of wget.sh.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, wget")
if(NOT CPACK_GENERATOR)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(CPACK_GENERATOR DEB)
  else()
    set(CPACK_GENERATOR ZIP)
  endif()
endif()
include(CPack)
