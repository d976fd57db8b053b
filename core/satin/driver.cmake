# Sources and native tests of the satin driver: style resolution, the
# choice of construction, the alternatives and the assembly (paths
# relative to core/).
list(APPEND TSR_CORE_SOURCES
  satin/satin_alternatives.cpp
  satin/satin_assembly.cpp
  satin/satin_driver.cpp
  satin/satin_style.cpp
  satin/internal/driver_columns.cpp
  satin/internal/driver_line.cpp
  satin/internal/path_facts.cpp
)
list(APPEND TSR_CORE_TESTS
  satin/satin_alternatives_test.cpp
  satin/satin_assembly_test.cpp
  satin/satin_driver_test.cpp
  satin/satin_properties_test.cpp
  satin/satin_style_test.cpp
)
list(APPEND TSR_SATIN_PICTURE_FIXTURES
  satin/driver_pictures.cpp
)
