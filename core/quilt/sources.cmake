# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  quilt/quilt_pattern.cpp
  quilt/ring_clipper.cpp
  quilt/quilt_network.cpp
  quilt/internal/network_chains.cpp
  quilt/internal/route_graph.cpp
  quilt/internal/route_walks.cpp
  quilt/quilt_route.cpp
  quilt/quilt_path.cpp
  quilt/quilt_join.cpp
)
list(APPEND TSR_CORE_TESTS
  quilt/quilt_pattern_test.cpp
  quilt/ring_clipper_test.cpp
  quilt/quilt_network_test.cpp
  quilt/quilt_route_test.cpp
  quilt/quilt_path_test.cpp
  quilt/quilt_join_test.cpp
  quilt/quilt_cases_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/quilt_bench.cpp)
