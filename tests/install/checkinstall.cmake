# Run by ctest as a script: stages `cmake --install` of the build into
# WORK_DIR/prefix, checks the installed files, installs a second time and
# expects the same tree, then builds and runs the consumer project against the
# staged libraries and shows that an unknown component is refused by name.
#
# Inputs: BUILD_DIR, WORK_DIR, CONSUMER_SOURCE_DIR, CXX_COMPILER, LIBDIR, APP_ID,
# CONFIG.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/expectedfiles.cmake)

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})

# Relative path and SHA-256 of every file under the prefix, one per line.
function(snapshot outVar)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(lines)
  foreach(f IN LISTS files)
    file(SHA256 ${prefix}/${f} hash)
    list(APPEND lines "${f} ${hash}")
  endforeach()
  set(${outVar} "${lines}" PARENT_SCOPE)
endfunction()

run(out ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# Exactly these files: the program and its desktop files, the two libraries
# with their interface headers only, and the package files.
set(expected ${expectedRuntime} ${expectedDevelopment})
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${prefix} ${prefix}/*)
list(SORT installed)
expect_same_files("installed files" "${installed}" "${expected}")

# The menu entry starts the installed program.
file(STRINGS ${prefix}/share/applications/${APP_ID}.desktop exec REGEX "^Exec=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
if(NOT program MATCHES "^[^/]+$" OR NOT EXISTS ${prefix}/bin/${program})
  message(FATAL_ERROR "the desktop entry starts \"${program}\", which is not in ${prefix}/bin")
endif()

# Every file the install wrote lies inside the prefix.
file(STRINGS ${BUILD_DIR}/install_manifest.txt manifest)
foreach(f IN LISTS manifest)
  cmake_path(IS_PREFIX prefix "${f}" NORMALIZE inside)
  if(NOT inside)
    message(FATAL_ERROR "installed outside the prefix ${prefix}: ${f}")
  endif()
endforeach()

# A second install over the first leaves the same files with the same bytes.
snapshot(first)
run(out ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
snapshot(second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "a second install changed the prefix:\n${first}\n---\n${second}")
endif()

# The consumer, configured from scratch with the build's compiler.
set(consumerBuild ${WORK_DIR}/consumer)
run(out ${CMAKE_COMMAND} -S ${CONSUMER_SOURCE_DIR} -B ${consumerBuild}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(out ${CMAKE_COMMAND} --build ${consumerBuild})
run(out ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${consumerBuild}/consumer)

# Configures a one-line project that calls find_package(fftbench <findArgs>)
# against prefixDir and expects it to succeed or fail, with output matching
# regex. The project prints which components it found.
function(expect_probe name prefixDir findArgs outcome regex)
  set(source ${WORK_DIR}/probe-${name})
  file(WRITE ${source}/CMakeLists.txt
    "cmake_minimum_required(VERSION 3.25)\n"
    "project(probe LANGUAGES CXX)\n"
    "find_package(fftbench ${findArgs})\n"
    "message(STATUS \"found: fourier=\${fftbench_fourier_FOUND} \"\n"
    "               \"rchart=\${fftbench_rchart_FOUND} charts=\${fftbench_charts_FOUND}\")\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${source}/build
                          -DCMAKE_PREFIX_PATH=${prefixDir} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    set(actual SUCCEEDS)
  else()
    set(actual FAILS)
  endif()
  if(NOT actual STREQUAL outcome OR NOT out MATCHES "${regex}")
    message(FATAL_ERROR "find_package(fftbench ${findArgs}) ${actual}, expected it to "
                        "${outcome} with output matching ${regex}:\n${out}")
  endif()
endfunction()

# A prefix where only the engine is installed.
set(partial ${WORK_DIR}/partial)
file(COPY ${prefix}/ DESTINATION ${partial})
file(GLOB rchartFiles ${partial}/${LIBDIR}/cmake/fftbench/fftbench-rchart-*.cmake)
file(REMOVE ${rchartFiles})

# Components that are unknown or missing stop a consumer's configuration by
# name when required, and are reported as not found when optional.
expect_probe(unknown ${prefix} "REQUIRED COMPONENTS fourier charts"
             FAILS "unknown component \"charts\"")
expect_probe(missing ${partial} "REQUIRED COMPONENTS fourier rchart"
             FAILS "component \"rchart\" is not installed")
expect_probe(optional ${prefix} "REQUIRED COMPONENTS fourier OPTIONAL_COMPONENTS charts"
             SUCCEEDS "found: fourier=TRUE rchart= charts=FALSE")
# Naming no component asks for every installed one.
expect_probe(installed ${partial} "REQUIRED" SUCCEEDS "found: fourier=TRUE rchart=FALSE charts=\n")
