# The files an install delivers, relative to the prefix, split as the Debian
# packages split them: the program with its desktop files (runtime), and the
# libraries with their interface headers and package files (development).
# Needs LIBDIR, APP_ID and CONFIG (the build type in lower case).
set(icons share/icons/hicolor)
set(expectedRuntime
  bin/fftbench
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  ${icons}/scalable/apps/${APP_ID}.svg
  ${icons}/48x48/apps/${APP_ID}.png
  ${icons}/256x256/apps/${APP_ID}.png)
set(cmakeDir ${LIBDIR}/cmake/fftbench)
set(expectedDevelopment
  include/fftbench/fourier/fastfourier.h
  include/fftbench/fourier/windowfigures.h
  include/fftbench/fourier/windownames.h
  include/fftbench/fourier/windowspec.h
  include/fftbench/rchart/axisartist.h
  include/fftbench/rchart/axiszoom.h
  include/fftbench/rchart/chartitem.h
  include/fftbench/rchart/chartlegend.h
  include/fftbench/rchart/cursoroverlay.h
  include/fftbench/rchart/plotraster.h
  include/fftbench/rchart/plotstamp.h
  include/fftbench/rchart/rchart.h
  include/fftbench/rchart/rcharterror.h
  include/fftbench/rchart/rcolor.h
  include/fftbench/rchart/rscale.h
  include/fftbench/rchart/scaledivision.h
  include/fftbench/rchart/scalemap.h
  ${LIBDIR}/libfourier.a
  ${LIBDIR}/librchart.a
  ${cmakeDir}/fftbenchConfig.cmake
  ${cmakeDir}/fftbenchConfigVersion.cmake
  ${cmakeDir}/fftbench-fourier-targets.cmake
  ${cmakeDir}/fftbench-fourier-targets-${CONFIG}.cmake
  ${cmakeDir}/fftbench-rchart-targets.cmake
  ${cmakeDir}/fftbench-rchart-targets-${CONFIG}.cmake)
list(SORT expectedRuntime)
list(SORT expectedDevelopment)

# Fails naming both lists when actual (a sorted list) is not expected.
function(expect_same_files what actual expected)
  if(NOT actual STREQUAL expected)
    string(REPLACE ";" "\n  " actualText "${actual}")
    string(REPLACE ";" "\n  " expectedText "${expected}")
    message(FATAL_ERROR "${what} differ\nexpected:\n  ${expectedText}\nfound:\n  ${actualText}")
  endif()
endfunction()

# Runs a command and fails with its output unless it succeeds; the output
# goes to outVar.
function(run outVar)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}${err}")
  endif()
  set(${outVar} "${out}" PARENT_SCOPE)
endfunction()
