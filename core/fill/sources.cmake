# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  fill/row_fill.cpp
  fill/internal/work_frame.cpp
  fill/fill_params.cpp
  fill/row_patterns.cpp
  fill/run_thinning.cpp
  fill/edge_contour.cpp
  fill/internal/inside_join.cpp
  fill/internal/clean.cpp
  fill/fill_underlay.cpp
  fill/internal/underlay_spread.cpp
  fill/gradient_band.cpp
  fill/gradient_straight_rows.cpp
  fill/gradient_curved_rows.cpp
  fill/gradient_guide_rows.cpp
  fill/internal/gradient_runs.cpp
  fill/component_row_fill.cpp
  fill/component_sections.cpp
  fill/component_travel.cpp
  fill/component_placement.cpp
  fill/fill_driver.cpp
)
list(APPEND TSR_CORE_TESTS
  fill/row_fill_test.cpp
  fill/row_patterns_test.cpp
  fill/fill_driver_test.cpp
  fill/gradient_fill_test.cpp
  fill/fill_underlay_test.cpp
  fill/component_row_fill_test.cpp
  fill/internal/clean_test.cpp
  fill/run_thinning_test.cpp
  fill/reference_fills_test.cpp
  fill/fill_cases_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/fill_bench.cpp)
