# Tests of the FFT engine. FFTW's long-double build serves as the accuracy
# oracle for the transform.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3L REQUIRED IMPORTED_TARGET fftw3l)

add_executable(test_fastfourier
  test_fastfourier.cpp
  test_fastfourier_transform.cpp
  test_fastfourier_exact.cpp
  test_fastfourier_kernels.cpp
  test_fastfourier_fuzz.cpp
  test_extendedtrig.cpp
  test_windowfigures.cpp)
target_link_libraries(test_fastfourier PRIVATE fourier GTest::gtest_main PkgConfig::FFTW3L)
gtest_discover_tests(test_fastfourier DISCOVERY_TIMEOUT 60)

# Replaces the global allocator to make chosen allocations fail, so it gets an
# executable of its own.
add_executable(test_fastfourier_alloc test_fastfourier_alloc.cpp)
target_link_libraries(test_fastfourier_alloc PRIVATE fourier GTest::gtest_main)
gtest_discover_tests(test_fastfourier_alloc DISCOVERY_TIMEOUT 60)
