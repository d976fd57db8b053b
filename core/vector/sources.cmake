# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  vector/path_data.cpp
  vector/svg_export.cpp
  vector/dxf_export.cpp
)
list(APPEND TSR_CORE_TESTS
  vector/path_data_test.cpp
  vector/svg_export_test.cpp
  vector/dxf_export_test.cpp
  vector/vector_parity_test.cpp
)
list(APPEND TSR_CORE_BENCHES
  bench/export_bench.cpp
)
