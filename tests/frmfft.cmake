# Tests of the main window, its cycle and the program.
add_executable(test_frmfft
  ${CMAKE_CURRENT_SOURCE_DIR}/formfixture.h
  ${CMAKE_CURRENT_SOURCE_DIR}/test_randomstate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_fpfaults.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_formstart.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_formcontrols.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_formcycle.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_testsignal.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_formexport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_formreadout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_toneestimator.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/test_measurementpanel.cpp
)
target_link_libraries(test_frmfft PRIVATE frmfft qt_gtest_main Qt6::Svg)
gtest_discover_tests(test_frmfft PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# Screen grabber for the real-window test and scripts/screenshot.sh.
add_executable(grabscreen ${CMAKE_CURRENT_SOURCE_DIR}/tools/grabscreen.cpp)
target_link_libraries(grabscreen PRIVATE Qt6::Gui)

# The application object, with a main of its own that runs it.
add_executable(test_application ${CMAKE_CURRENT_SOURCE_DIR}/test_application.cpp)
target_link_libraries(test_application PRIVATE benchapp GTest::gtest Qt6::Test)
# The program's identity is checked against the desktop entry it installs.
target_compile_definitions(test_application PRIVATE FFTBENCH_DESKTOP_FILE="${FFTBENCH_DESKTOP_FILE}")
gtest_discover_tests(test_application PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)

# The real program under Xvfb, checked on a screenshot.
add_executable(test_window ${CMAKE_CURRENT_SOURCE_DIR}/test_window.cpp)
target_link_libraries(test_window PRIVATE qt_gtest_main)
target_compile_definitions(test_window PRIVATE FFTBENCH_BUILD_DIR="${CMAKE_BINARY_DIR}"
                                               FFTBENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(test_window fftbench grabscreen)
# One ctest entry, so the program is started and photographed once per run.
add_test(NAME WindowUnderXvfb COMMAND test_window)
set_tests_properties(WindowUnderXvfb PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 120)

# Counts allocations of the CSV export with a replaced global allocator.
add_executable(test_dataexport_alloc ${CMAKE_CURRENT_SOURCE_DIR}/test_dataexport_alloc.cpp)
target_link_libraries(test_dataexport_alloc PRIVATE frmfft GTest::gtest_main)
gtest_discover_tests(test_dataexport_alloc DISCOVERY_TIMEOUT 60)
