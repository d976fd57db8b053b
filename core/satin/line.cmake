# Sources and native tests of these satin constructions (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  satin/along_line.cpp
  satin/quick_zigzag.cpp
  satin/tilted_satin.cpp
  satin/satin_underlay.cpp
  satin/satin_split.cpp
  satin/column_underlay.cpp
  satin/internal/fanned_corners.cpp
  satin/internal/line_ends.cpp
  satin/internal/line_stations.cpp
  satin/internal/shape_query.cpp
  satin/internal/stitch_chain.cpp
)
list(APPEND TSR_CORE_TESTS
  satin/along_line_test.cpp
  satin/quick_zigzag_test.cpp
  satin/satin_underlay_test.cpp
)
list(APPEND TSR_SATIN_PICTURE_FIXTURES
  satin/line_pictures.cpp
)
