add_executable(test_rchart
  test_rchart_scale.cpp
  test_rchart_division.cpp
  test_rchart_items.cpp
  test_rchart_paint.cpp
  test_rchart_nearest.cpp
  test_rchart_cursor.cpp
)
target_link_libraries(test_rchart PRIVATE rchart qt_gtest_main)
gtest_discover_tests(test_rchart DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
