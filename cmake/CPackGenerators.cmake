# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): the Windows installer is named
# apart from the ZIP of the same program.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
