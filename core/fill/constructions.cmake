# Sources and native tests of the fill constructions beside the row fill
# (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  fill/construction_support.cpp
  fill/construction_dispatch.cpp
  fill/internal/marching_squares.cpp
  fill/internal/ring_chainer.cpp
  fill/contour_fill.cpp
  fill/guide_curve_fill.cpp
  fill/guide_from_shape.cpp
  fill/skeleton_fill.cpp
  fill/euler_row_fill.cpp
  fill/skeleton_zigzag.cpp
  fill/cover_thin.cpp
  fill/cover_regions.cpp
  fill/cover_thin_fill.cpp
  fill/local_frame.cpp
  fill/internal/angle_regions.cpp
  fill/internal/angle_rows.cpp
  fill/angle_line_fill.cpp
)
list(APPEND TSR_CORE_TESTS
  fill/contour_fill_test.cpp
  fill/constructions_test.cpp
  fill/guide_curve_fill_test.cpp
  fill/guide_from_shape_test.cpp
  fill/skeleton_fill_test.cpp
  fill/cover_thin_test.cpp
  fill/angle_line_fill_test.cpp
)
list(APPEND TSR_CORE_BENCHES
  bench/fill_constructions_bench.cpp
)
