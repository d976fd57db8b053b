# Sources and native tests of these satin constructions (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  satin/satin_underlay.cpp
  satin/satin_split.cpp
  satin/column_underlay.cpp
  satin/internal/shape_query.cpp
  satin/internal/stitch_chain.cpp
)
list(APPEND TSR_CORE_TESTS
  satin/satin_underlay_test.cpp
)
list(APPEND TSR_SATIN_PICTURE_FIXTURES
  satin/line_pictures.cpp
)
