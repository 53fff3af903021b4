add_executable(test_rchart
  test_rchart_scale.cpp
  test_rchart_division.cpp
  test_rchart_items.cpp
  test_rchart_paint.cpp
  test_rchart_export.cpp
  test_rchart_extremes.cpp
  test_rchart_fuzz.cpp
  test_rchart_nearest.cpp
  test_rchart_cursor.cpp
)
target_link_libraries(test_rchart PRIVATE rchart qt_gtest_main Qt6::Svg)
if(FFTBENCH_SANITIZE)
  # One process for the whole suite: starting the GUI library under the
  # sanitizers costs more than most single tests.
  add_test(NAME ChartUnderSanitizers COMMAND test_rchart)
  set_tests_properties(ChartUnderSanitizers PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
                                                       TIMEOUT 300)
else()
  gtest_discover_tests(test_rchart DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
