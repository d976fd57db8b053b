# Sources and native tests of these satin constructions (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  satin/column_decomposition.cpp
  satin/internal/column_clusters.cpp
  satin/internal/column_fixups.cpp
  satin/internal/column_pieces.cpp
  satin/internal/column_rays.cpp
  satin/internal/line_walk.cpp
  satin/internal/skeleton_support.cpp
  satin/skeleton_branches.cpp
  satin/skeleton_column.cpp
  satin/skeleton_ends.cpp
  satin/skeleton_lines.cpp
  satin/skeleton_merge.cpp
  satin/skeleton_satin.cpp
)
list(APPEND TSR_CORE_TESTS
  satin/column_decomposition_test.cpp
  satin/satin_letters_test.cpp
  satin/skeleton_lines_test.cpp
  satin/skeleton_satin_test.cpp
)
list(APPEND TSR_SATIN_PICTURE_FIXTURES
  satin/columns_pictures.cpp
)
