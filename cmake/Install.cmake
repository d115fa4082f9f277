# Installation rules and the DEB package: the program with its icon, the sample rate file and the
# download scripts; on Linux also the launcher that starts it in the user's own folder, its
# desktop entry, the manual pages and what Debian and software centres ask of a package.
if(NOT TARGET kalvores)
  return()
endif()

set(KALVORES_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

# Directories that an install makes get 0755 whatever the umask, as a Debian package must have them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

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
# The update without the window, for schedules and scripts.
if(TARGET kalvores-update)
  install(TARGETS kalvores-update RUNTIME DESTINATION ${KALVORES_BIN_DIR})
endif()
# The download script of the platform ships beside the sample rate file (both on Linux, where the
# launcher seeds them into the user's folder).
# Beside them, the sums of every version of the scripts ever shipped (scripts/shipped-scripts.sh):
# a copy in a user's folder that is one of them was never edited, and is replaced by the new one.
if(WIN32)
  install(FILES ${KALVORES_DIST_DIR}/wget.bat DESTINATION ${KALVORES_DATA_DIR})
else()
  install(PROGRAMS ${KALVORES_DIST_DIR}/wget.sh DESTINATION ${KALVORES_DATA_DIR})
  install(FILES ${KALVORES_DIST_DIR}/wget.bat DESTINATION ${KALVORES_DATA_DIR})
endif()
install(FILES ${KALVORES_DIST_DIR}/shipped-scripts.sha256 DESTINATION ${KALVORES_DATA_DIR})

if(WIN32)
  # There is no windeployqt in a cross build: the libraries that kalvores.exe loads are named
  # here. Qt's (built with its own zlib, libpng, freetype, harfbuzz and pcre2 inside), the
  # platform plugin that every Qt window needs, the native style, and the compiler's runtime.
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
  if(TARGET Qt6::QWindowsVistaStylePlugin)
    install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
  endif()
  # Qt's texts in French, where the program looks for them beside itself.
  install(FILES ${KALVORES_QT_FRENCH} DESTINATION translations)
  foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE _kalvoresDll OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_kalvoresDll}" OR NOT EXISTS "${_kalvoresDll}")
      message(FATAL_ERROR "The compiler's runtime library ${dll} was not found")
    endif()
    install(FILES ${_kalvoresDll} DESTINATION .)
  endforeach()
  # A stripped install (cpack, cmake --install --strip) strips the libraries too, which
  # install(FILES) leaves as they are: Qt's and the compiler's.
  install(CODE "set(KALVORES_STRIP [[${CMAKE_STRIP}]])")
  install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
      file(GLOB_RECURSE _kalvoresDlls "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/*.dll")
      execute_process(COMMAND "${KALVORES_STRIP}" --strip-unneeded ${_kalvoresDlls} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  ]])
endif()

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

# Linux documents and metadata: the manual pages in English and French, the changelog and the
# copyright file that Debian asks of every package, the AppStream metainfo by which software
# centres list the program, and the one lintian override that the package needs. Manual pages and
# changelog are compressed with gzip -9n, without name and time stamp, so that every build gives
# the same bytes.
if(UNIX AND NOT APPLE)
  # A stripped program (cpack, cmake --install --strip) also loses the compilers' .comment
  # section, as Debian's own packages do.
  if(CMAKE_OBJCOPY)
    install(CODE "set(KALVORES_OBJCOPY [[${CMAKE_OBJCOPY}]])
set(KALVORES_PROGRAM [[${KALVORES_BIN_DIR}/kalvores]])")
    install(CODE [[
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND "${KALVORES_OBJCOPY}" --remove-section=.comment
                                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KALVORES_PROGRAM}"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()
    ]])
  endif()

  find_program(KALVORES_GZIP gzip REQUIRED)
  set(_kalvoresGzipDir ${CMAKE_CURRENT_BINARY_DIR}/gzipped)
  set(_kalvoresGzipped)
  # SOURCE (under dist/) is installed as DESTINATION/NAME.gz.
  foreach(_entry
          man/kalvores.1:share/man/man1
          man/kalvores-launcher.1:share/man/man1
          man/fr/kalvores.1:share/man/fr/man1
          man/fr/kalvores-launcher.1:share/man/fr/man1
          man/kalvores-ecb.1:share/man/man1
          man/fr/kalvores-ecb.1:share/man/fr/man1
          man/kalvores-update.1:share/man/man1
          man/fr/kalvores-update.1:share/man/fr/man1
          deb/changelog:share/doc/kalvores)
    string(REPLACE ":" ";" _entry "${_entry}")
    list(GET _entry 0 _source)
    list(GET _entry 1 _destination)
    get_filename_component(_name ${_source} NAME)
    set(_copy ${_kalvoresGzipDir}/${_destination}/${_name})
    add_custom_command(OUTPUT ${_copy}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${KALVORES_DIST_DIR}/${_source} ${_copy}
      COMMAND ${KALVORES_GZIP} -9nf ${_copy}
      DEPENDS ${KALVORES_DIST_DIR}/${_source}
      VERBATIM)
    list(APPEND _kalvoresGzipped ${_copy}.gz)
    install(FILES ${_copy}.gz DESTINATION ${_destination})
  endforeach()
  add_custom_target(kalvores_gzipped ALL DEPENDS ${_kalvoresGzipped})

  # The systemd user units of the daily update, installed and never enabled: the user switches
  # the timer on. The service names kalvores-update by its full path under the prefix of the
  # install itself (cmake --install --prefix may give another one than the build's), and both go
  # where the user's systemd looks under that prefix: lib/systemd/user for a system prefix
  # (/usr, /usr/local, /opt/...), share/systemd/user for one in the user's home (~/.local).
  install(CODE "set(KALVORES_UNITS_SOURCE [[${KALVORES_DIST_DIR}/systemd]])
set(KALVORES_UNITS_STAGE [[${CMAKE_CURRENT_BINARY_DIR}/systemd]])
set(KALVORES_UNITS_BIN [[${KALVORES_BIN_DIR}]])")
  install(CODE [[
    set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(_kalvoresUnitsDir "${CMAKE_INSTALL_PREFIX}/lib/systemd/user")
    if(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "" AND NOT "$ENV{HOME}" STREQUAL "/")
      file(REAL_PATH "$ENV{HOME}" _kalvoresHome)
      file(REAL_PATH "${CMAKE_INSTALL_PREFIX}" _kalvoresPrefix)
      string(FIND "${_kalvoresPrefix}/" "${_kalvoresHome}/" _kalvoresAt)
      if(_kalvoresAt EQUAL 0)
        set(_kalvoresUnitsDir "${CMAKE_INSTALL_PREFIX}/share/systemd/user")
      endif()
    endif()
    set(KALVORES_UPDATE_PROGRAM "${CMAKE_INSTALL_PREFIX}/${KALVORES_UNITS_BIN}/kalvores-update")
    configure_file("${KALVORES_UNITS_SOURCE}/kalvores-update.service.in"
                   "${KALVORES_UNITS_STAGE}/kalvores-update.service" @ONLY)
    file(INSTALL DESTINATION "${_kalvoresUnitsDir}" TYPE FILE
         FILES "${KALVORES_UNITS_STAGE}/kalvores-update.service" "${KALVORES_UNITS_SOURCE}/kalvores-update.timer")
  ]])

  install(FILES ${KALVORES_DIST_DIR}/deb/copyright DESTINATION share/doc/kalvores)
  install(FILES ${KALVORES_DIST_DIR}/org.example.kalvores.metainfo.xml DESTINATION share/metainfo)

  # The lintian overrides concern the DEB alone: cpack -G DEB stages them, an install does not.
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/kalvores-deb-extras.cmake @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS @CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS@)
  file(INSTALL DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides"
       TYPE FILE RENAME kalvores FILES "@KALVORES_DIST_DIR@/deb/lintian-overrides")
endif()
]])
  list(APPEND CPACK_INSTALL_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/kalvores-deb-extras.cmake)
endif()

# cpack -G DEB in the build folder makes kalvores_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME kalvores)
set(CPACK_PACKAGE_VENDOR "Kalvores project")
set(CPACK_PACKAGE_CONTACT "Kalvores project <kalvores@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Currency converter with the euro exchange rates of the Banque de France")
# The long description below the summary: lines of at most 80 columns (Debian policy), an empty
# line between paragraphs.
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Kalvores shows the euro exchange rates of 31 currencies in two tables, the 16"
  "principal currencies and the others, and converts an amount from one currency"
  "to another through the euro. Its user interface is in French."
  ""
  "One menu command updates the rates from the page that the Banque de France"
  "publishes, or from the daily reference file of the European Central Bank when"
  "that page fails; the former rates are kept as a backup. Each user gets a rate"
  "folder of their own, made from the installed sample on first start.")
set(CPACK_STRIP_FILES ON)
# The control files get 0644 whatever the umask of the build, as the installed files and
# directories get theirs from install() and CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the program links come from dpkg-shlibdeps (package dpkg-dev); what is loaded or
# run only at run time is named here: Qt's platform plugins, Qt's French texts and the download
# tool of wget.sh.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# (The X11 platform comes with libqt6gui6 itself; qt6-qpa-plugins holds only the VNC one.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland, qt6-translations-l10n, wget")

# Windows: cpack -G ZIP makes kalvores-<version>-win64.zip, a folder of that name holding the
# installed tree; cpack -G NSIS the installer kalvores-<version>-win64-setup.exe from the project's
# own template (cmake/windows/NSIS.template.in: its pages, the rate folder, the daily task), with
# the uninstaller's list of files taken from the install rules.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/resources/kalvores.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/resources/kalvores.ico)
set(CPACK_NSIS_BRANDING_TEXT "Kalvores ${PROJECT_VERSION} - Kalvores project")
list(PREPEND CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows)
# What differs between the generators, read by cpack for each.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackGenerators.cmake)

if(NOT CPACK_GENERATOR)
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(CPACK_GENERATOR DEB)
  elseif(WIN32)
    set(CPACK_GENERATOR ZIP NSIS)
  else()
    set(CPACK_GENERATOR ZIP)
  endif()
endif()

include(CPack)
