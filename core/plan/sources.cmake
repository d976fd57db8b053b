# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  plan/stitch_plan.cpp
  plan/glyph_placement.cpp
  plan/plan_items.cpp
  plan/object_items_by_mode.cpp
  plan/fill_items.cpp
  plan/satin_items.cpp
  plan/satin_start.cpp
  plan/glyph_color_parts.cpp
  plan/color_groups.cpp
  plan/ith_workflow.cpp
  plan/compile.cpp
  plan/packed_plan.cpp
  plan/plan_readers.cpp
  plan/design_checks.cpp
  plan/internal/design_check_walks.cpp
  plan/internal/symmetry_overlap.cpp
  plan/order_optimizer.cpp
  plan/route_optimizer.cpp
  plan/internal/order_repair.cpp
  plan/free_end_index.cpp
  plan/heat_cells.cpp
  plan/multi_hoop.cpp
  plan/free_hoops.cpp
)
list(APPEND TSR_CORE_TESTS
  plan/stitch_plan_test.cpp
  plan/compile_test.cpp
  plan/ith_workflow_test.cpp
  plan/plan_items_test.cpp
  plan/glyph_test.cpp
  plan/packed_plan_test.cpp
  plan/plan_cases_test.cpp
  plan/plan_readers_test.cpp
  plan/fill_items_test.cpp
  plan/fill_compile_test.cpp
  plan/cover_thin_items_test.cpp
  plan/satin_items_test.cpp
  plan/design_checks_test.cpp
  plan/order_optimizer_test.cpp
  plan/free_end_index_test.cpp
  plan/heat_cells_test.cpp
  plan/multi_hoop_test.cpp
  plan/free_hoops_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/compile_bench.cpp bench/plan_checks_bench.cpp)
