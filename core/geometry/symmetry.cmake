# Sources and native tests of the symmetry transforms and the joined
# geometry of symmetric objects (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  geometry/symmetry.cpp
  geometry/joined_symmetry.cpp
  geometry/joined_lines.cpp
  geometry/region_stroke.cpp
)
list(APPEND TSR_CORE_TESTS
  geometry/symmetry_test.cpp
  geometry/joined_symmetry_test.cpp
  geometry/region_stroke_test.cpp
)
