# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  geometry/graph.cpp
  geometry/order_search.cpp
  geometry/fill_islands.cpp
  geometry/skeleton.cpp
  geometry/skeleton_trace.cpp
  geometry/skeleton_prune.cpp
  geometry/centerline.cpp
  geometry/run_order.cpp
  geometry/item_order.cpp
  geometry/travel_routers.cpp
  geometry/travel_chain.cpp
  geometry/safe_travel.cpp
)
list(APPEND TSR_CORE_TESTS
  geometry/graph_test.cpp
  geometry/order_search_test.cpp
  geometry/fill_islands_test.cpp
  geometry/skeleton_test.cpp
  geometry/skeleton_raster_test.cpp
  geometry/centerline_test.cpp
  geometry/run_order_test.cpp
  geometry/item_order_test.cpp
  geometry/travel_routers_test.cpp
  geometry/travel_chain_test.cpp
  geometry/safe_travel_test.cpp
)
list(APPEND TSR_CORE_BENCHES
  bench/routing_bench.cpp
  bench/travel_routers_bench.cpp
  bench/order_bench.cpp
)
list(APPEND TSR_CORE_FUZZERS fuzz/skeleton_fuzz.cpp)
