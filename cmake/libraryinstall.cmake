# Installing a library of this project for use by other CMake projects.
#
# Layout under the prefix: headers in include/fftbench/<library>/, archives in
# lib/<multiarch>/, the package files in lib/<multiarch>/cmake/fftbench/. A
# consumer's include path holds include/fftbench and include/fftbench/<library>,
# so "fourier/fastfourier.h" and "fastfourier.h" both resolve as they do
# inside this tree.
include(GNUInstallDirs)

set(FFTBENCH_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/fftbench)
set(FFTBENCH_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/fftbench)

# fftbench_install_library(<target> HEADERS <header>...)
# Installs <target> as fftbench::<target>, with exactly the listed headers as
# its interface; headers not listed stay private to the folder. The target's
# own include directories must be wrapped in $<BUILD_INTERFACE:...>.
function(fftbench_install_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  if(NOT arg_HEADERS)
    message(FATAL_ERROR "fftbench_install_library(${target}): no public HEADERS given")
  endif()
  target_include_directories(${target} INTERFACE
    $<INSTALL_INTERFACE:${FFTBENCH_INSTALL_INCLUDEDIR}>
    $<INSTALL_INTERFACE:${FFTBENCH_INSTALL_INCLUDEDIR}/${target}>)
  # The public headers use std::span and using-enum declarations.
  target_compile_features(${target} INTERFACE cxx_std_20)
  install(TARGETS ${target} EXPORT fftbench-${target}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
  install(FILES ${arg_HEADERS} DESTINATION ${FFTBENCH_INSTALL_INCLUDEDIR}/${target}
          COMPONENT Development)
  install(EXPORT fftbench-${target} NAMESPACE fftbench::
          FILE fftbench-${target}-targets.cmake
          DESTINATION ${FFTBENCH_INSTALL_CMAKEDIR} COMPONENT Development)
endfunction()
