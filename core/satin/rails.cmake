# Sources and native tests of these satin constructions (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  satin/column_planner.cpp
  satin/column_rungs.cpp
  satin/rails.cpp
  satin/ribbon.cpp
  satin/rung_satin.cpp
  satin/internal/column_stitching.cpp
  satin/internal/measured_line.cpp
  satin/internal/planner_lines.cpp
  satin/internal/rail_crowding.cpp
  satin/internal/ribbon_alignment.cpp
  satin/internal/ring_queries.cpp
)
list(APPEND TSR_CORE_TESTS
  satin/column_planner_test.cpp
  satin/column_rungs_test.cpp
  satin/rails_test.cpp
  satin/ribbon_test.cpp
)
list(APPEND TSR_SATIN_PICTURE_FIXTURES
  satin/rails_pictures.cpp
)
