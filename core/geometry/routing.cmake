# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  geometry/order_search.cpp
  geometry/fill_islands.cpp
  geometry/skeleton.cpp
  geometry/skeleton_trace.cpp
  geometry/skeleton_prune.cpp
  geometry/centerline.cpp
)
list(APPEND TSR_CORE_TESTS
  geometry/order_search_test.cpp
  geometry/fill_islands_test.cpp
  geometry/skeleton_test.cpp
)
