# Run by ctest as a script: makes the Debian packages of the build with
# `cpack -G DEB` into WORK_DIR and reads them back with dpkg-deb: their file
# lists, their control fields, and that they carry no maintainer scripts, so
# that removing a package removes exactly the files it lists; and that the
# Containerfile copies and installs the program's package by the name cpack
# gives it.
#
# Inputs: BUILD_DIR, WORK_DIR, CPACK, VERSION, LIBDIR, APP_ID, CONFIG,
# CONTAINERFILE.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expectedfiles.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
run(out ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})

# Regular files of a package, relative to /usr; fails on anything that is not
# a directory or a regular file below /usr.
function(package_files deb outVar)
  run(listing dpkg-deb -c ${deb})
  string(REPLACE "\n" ";" lines "${listing}")
  set(files)
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX MATCH "^(.)[^ ]* +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +\\./(.*)$" parsed "${line}")
    set(type "${CMAKE_MATCH_1}")
    set(path "${CMAKE_MATCH_2}")
    if(type STREQUAL "d" AND (path STREQUAL "" OR path MATCHES "^usr/?$|^usr/.+/$"))
      continue()
    endif()
    if(NOT type STREQUAL "-" OR NOT path MATCHES "^usr/")
      message(FATAL_ERROR "${deb}: unexpected entry: ${line}")
    endif()
    string(REGEX REPLACE "^usr/" "" path "${path}")
    list(APPEND files "${path}")
  endforeach()
  list(SORT files)
  set(${outVar} "${files}" PARENT_SCOPE)
endfunction()

# The control archive holds the control file and the checksums, no scripts.
function(expect_no_scripts deb)
  get_filename_component(name ${deb} NAME)
  set(controlDir ${WORK_DIR}/control/${name})
  file(MAKE_DIRECTORY ${WORK_DIR}/control)
  run(out dpkg-deb -e ${deb} ${controlDir})
  file(GLOB members RELATIVE ${controlDir} ${controlDir}/*)
  list(SORT members)
  expect_same_files("${name}: control members" "${members}" "control;md5sums")
endfunction()

# Fails unless the field's value matches the regular expression.
function(expect_field deb name regex)
  run(value dpkg-deb -f ${deb} ${name})
  string(STRIP "${value}" value)
  if(NOT value MATCHES "${regex}")
    message(FATAL_ERROR "${deb}: ${name} is \"${value}\", expected to match ${regex}")
  endif()
endfunction()

file(GLOB debs ${WORK_DIR}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "expected two packages, cpack made: ${debs}")
endif()
run(arch dpkg --print-architecture)
string(STRIP "${arch}" arch)
set(runtimeDeb ${WORK_DIR}/fftbench_${VERSION}_${arch}.deb)
set(developmentDeb ${WORK_DIR}/fftbench-dev_${VERSION}_${arch}.deb)

package_files(${runtimeDeb} runtimeFiles)
expect_same_files("files of the program's package" "${runtimeFiles}" "${expectedRuntime}")
package_files(${developmentDeb} developmentFiles)
expect_same_files("files of the development package" "${developmentFiles}"
                  "${expectedDevelopment}")

foreach(deb IN ITEMS ${runtimeDeb} ${developmentDeb})
  expect_no_scripts(${deb})
  expect_field(${deb} Version "^${VERSION}$")
  expect_field(${deb} Architecture "^${arch}$")
  expect_field(${deb} Maintainer "^.+ <.+@.+>$")
  expect_field(${deb} Description ".+\n .+")
endforeach()
expect_field(${runtimeDeb} Package "^fftbench$")
expect_field(${developmentDeb} Package "^fftbench-dev$")
expect_field(${developmentDeb} Depends "(^|, )qt6-base-dev($|,| )")
expect_field(${developmentDeb} Depends "(^|, )qt6-svg-dev($|,| )")
# Worked out from the executable's shared libraries, with version floors.
foreach(library libc6 libstdc\\+\\+6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6)
  expect_field(${runtimeDeb} Depends "(^|, )${library}[^,]* \\(>= [^)]+\\)")
endforeach()

# The Containerfile names the package as cpack does: the file it installs
# (the architecture as dpkg tells it in the image) is the program's package,
# and the files it copies out of the build are matched by that name.
get_filename_component(runtimeName ${runtimeDeb} NAME)
file(READ ${CONTAINERFILE} containerfile)
string(REPLACE "$(dpkg --print-architecture)" "${arch}" containerfile "${containerfile}")
string(REGEX MATCHALL "fftbench[-_][^ /\n]*\\.deb" named "${containerfile}")
set(installed)
foreach(name IN LISTS named)
  if(name MATCHES "\\*")
    string(REPLACE "." "\\." pattern "${name}")
    string(REPLACE "*" "[^/]*" pattern "${pattern}")
    if(NOT runtimeName MATCHES "^${pattern}$")
      message(FATAL_ERROR "the Containerfile copies ${name}, which cpack's ${runtimeName} is not")
    endif()
  elseif(NOT name STREQUAL runtimeName)
    message(FATAL_ERROR "the Containerfile names ${name}; cpack makes ${runtimeName}")
  else()
    set(installed ${name})
  endif()
endforeach()
if(NOT installed)
  message(FATAL_ERROR "the Containerfile installs no ${runtimeName}")
endif()
