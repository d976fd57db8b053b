# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  wasm/operations.cpp
  wasm/record_wire.cpp
  wasm/geometry_operations.cpp
  wasm/routing_operations.cpp
  wasm/file_operations.cpp
  wasm/plan_operations.cpp
  wasm/machine_operations.cpp
  wasm/fill_operations.cpp
)
list(APPEND TSR_CORE_TESTS
  wasm/record_wire_test.cpp
  wasm/geometry_operations_test.cpp
  wasm/routing_operations_test.cpp
)
# The exports beside the operations: the region-heavy geometry, machine
# files as bytes and the packed plan's bulk arrays, as typed arrays.
list(APPEND TSR_FACADE_SOURCES
  wasm/geometry_facade.cpp
  wasm/machine_facade.cpp
  wasm/plan_facade.cpp
)
