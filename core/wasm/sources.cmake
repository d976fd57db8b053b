# Sources and native tests of this part of core (paths relative to core/).
# The module's one export, wasm/facade.cpp, is built only into the
# WebAssembly module (core/CMakeLists.txt).
list(APPEND TSR_CORE_SOURCES
  wasm/operations.cpp
  wasm/buffers.cpp
  wasm/call_args.cpp
  wasm/record_wire.cpp
  wasm/internal/record_session.cpp
  wasm/internal/arguments.cpp
  wasm/internal/stitch_options.cpp
  wasm/internal/packed_answers.cpp
  wasm/internal/packed_commands.cpp
  wasm/internal/seed_wire.cpp
  wasm/internal/free_ends.cpp
  wasm/internal/ith_jobs.cpp
  wasm/model_operations.cpp
  wasm/geometry_operations.cpp
  wasm/symmetry_operations.cpp
  wasm/routing_operations.cpp
  wasm/arrangement_operations.cpp
  wasm/path_edit_operations.cpp
  wasm/ith_operations.cpp
  wasm/plan_operations.cpp
  wasm/machine_operations.cpp
  wasm/block_edit_operations.cpp
  wasm/fill_operations.cpp
  wasm/satin_operations.cpp
  wasm/quilt_operations.cpp
  wasm/applique_operations.cpp
  wasm/cache_operations.cpp
  wasm/stitch_job_operations.cpp
  wasm/snap_operations.cpp
  wasm/preview_operations.cpp
  wasm/workload_operations.cpp
  wasm/vector_operations.cpp
  wasm/stroke_operations.cpp
  wasm/thread_operations.cpp
)
list(APPEND TSR_CORE_TESTS
  wasm/preview_operations_test.cpp
  wasm/record_wire_test.cpp
  wasm/record_wire_reads_test.cpp
  wasm/geometry_operations_test.cpp
  wasm/routing_operations_test.cpp
  wasm/satin_operations_test.cpp
  wasm/machine_operations_test.cpp
  wasm/arrangement_operations_test.cpp
  wasm/stitch_job_operations_test.cpp
  wasm/snap_operations_test.cpp
  wasm/stroke_operations_test.cpp
  wasm/fill_operations_test.cpp
  wasm/cache_operations_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/fill_facade_bench.cpp bench/thread_match_bench.cpp)
