# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  geometry/affine.cpp
  geometry/cubic.cpp
  geometry/path.cpp
  geometry/path_json.cpp
  geometry/path_key.cpp
  geometry/ring.cpp
  geometry/polyline.cpp
  geometry/width_profile.cpp
  geometry/segment_index.cpp
  geometry/closest_points.cpp
  geometry/internal/lattice.cpp
  geometry/polygon_ops.cpp
  geometry/region.cpp
  geometry/boolean.cpp
  geometry/curve_fit.cpp
  geometry/freehand.cpp
  geometry/pressure_profile.cpp
  geometry/curve_restore.cpp
  geometry/offset.cpp
  geometry/miter_offset.cpp
  geometry/arrangement.cpp
  geometry/knife.cpp
  geometry/path_edits.cpp
  geometry/node_edits.cpp
  geometry/contour.cpp
)
list(APPEND TSR_CORE_TESTS
  geometry/affine_test.cpp
  geometry/cubic_test.cpp
  geometry/path_json_test.cpp
  geometry/path_key_test.cpp
  geometry/path_test.cpp
  geometry/point_test.cpp
  geometry/ring_test.cpp
  geometry/polyline_test.cpp
  geometry/width_profile_test.cpp
  geometry/segment_index_test.cpp
  geometry/closest_points_test.cpp
  geometry/polygon_ops_test.cpp
  geometry/region_test.cpp
  geometry/boolean_test.cpp
  geometry/boolean_inputs_test.cpp
  geometry/curve_fit_test.cpp
  geometry/freehand_test.cpp
  geometry/pressure_profile_test.cpp
  geometry/curve_restore_test.cpp
  geometry/offset_test.cpp
  geometry/miter_offset_test.cpp
  geometry/arrangement_test.cpp
  geometry/knife_test.cpp
  geometry/path_edits_test.cpp
  geometry/node_edits_test.cpp
  geometry/contour_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/geometry_bench.cpp)
list(APPEND TSR_CORE_FUZZERS fuzz/boolean_fuzz.cpp)
