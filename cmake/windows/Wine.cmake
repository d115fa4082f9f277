# A Windows build made on Linux runs its tests under Wine: CTest's emulator is the build folder's
# wine-run.sh, made here, which runs cmake/windows/wine-run.sh with the build's own Wine prefix
# (<build>/wine) and the folders of the Qt and compiler libraries that the tests load. So any
# ctest in the build folder works as scripts/windows.sh runs it.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()

set(_kalvoresWineDlls)
if(TARGET Qt6::Core)
  list(APPEND _kalvoresWineDlls "$<TARGET_FILE_DIR:Qt6::Core>")
endif()
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE _kalvoresDll OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(_kalvoresDllDir "${_kalvoresDll}" DIRECTORY)
  list(APPEND _kalvoresWineDlls "${_kalvoresDllDir}")
endforeach()
# Wine shows the machine's / as drive Z:.
list(TRANSFORM _kalvoresWineDlls PREPEND "Z:")
string(REPLACE ";" "|" _kalvoresWinePath "${_kalvoresWineDlls}")
string(REPLACE "|" ";" _kalvoresWinePath "${_kalvoresWinePath}")
string(REPLACE "/" "\\" _kalvoresWinePath "${_kalvoresWinePath}")

file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/wine-run.sh
  CONTENT "#!/bin/sh
# Made by CMake (cmake/windows/Wine.cmake): this build's programs under Wine, in its own prefix.
WINEPREFIX='${PROJECT_BINARY_DIR}/wine'
KALVORES_WINE_DLLPATH='${_kalvoresWinePath}'
export WINEPREFIX KALVORES_WINE_DLLPATH
exec '${PROJECT_SOURCE_DIR}/cmake/windows/wine-run.sh' \"$@\"
")
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${PROJECT_BINARY_DIR}/wine-run.sh)
