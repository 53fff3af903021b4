# The exported CMake package of the libraries and the Debian packages made by
# `cpack -G DEB`: fftbench (the program and its desktop files) and
# fftbench-dev (the libraries, their headers and the CMake package).
include(CMakePackageConfigHelpers)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/fftbenchConfig.cmake.in
  ${PROJECT_BINARY_DIR}/fftbenchConfig.cmake
  INSTALL_DESTINATION ${FFTBENCH_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/fftbenchConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/fftbenchConfig.cmake
              ${PROJECT_BINARY_DIR}/fftbenchConfigVersion.cmake
        DESTINATION ${FFTBENCH_INSTALL_CMAKEDIR} COMPONENT Development)

set(CPACK_PACKAGE_NAME fftbench)
set(CPACK_PACKAGE_VENDOR "FFT Test Bench developers")
# The control file requires a maintainer; whoever builds packages to hand out
# sets their own. The home page (app/CMakeLists.txt) is optional and left out
# when not set.
set(FFTBENCH_PACKAGE_MAINTAINER "FFT Test Bench developers <fftbench@localhost>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${FFTBENCH_PACKAGE_MAINTAINER}")
if(FFTBENCH_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FFTBENCH_HOMEPAGE}")
endif()
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "FFT Test Bench: a test bench for a fast Fourier transform
Synthesises a test signal, weights it with a window function, transforms it
with an extended-precision radix-2 FFT and draws signal and spectrum.")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "FFT engine and chart widget libraries of the FFT Test Bench
Static libraries, headers and a CMake package for TFastFourier (the FFT
engine, Qt Core) and TRChart (a line chart widget, Qt Widgets).")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Runtime dependencies are read off the installed executable's shared libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME fftbench)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME fftbench-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The archives hold no shared-library references for shlibdeps to find; what
# their users compile and link against is Qt's development package.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "qt6-base-dev, qt6-svg-dev")
include(CPack)
