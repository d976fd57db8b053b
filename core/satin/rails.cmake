# Sources and native tests of these satin constructions (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  satin/rails.cpp
  satin/ribbon.cpp
  satin/rung_satin.cpp
  satin/internal/measured_line.cpp
  satin/internal/rail_crowding.cpp
  satin/internal/ring_queries.cpp
)
list(APPEND TSR_CORE_TESTS
  satin/rails_test.cpp
  satin/ribbon_test.cpp
)
