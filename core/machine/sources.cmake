# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  machine/internal/utf8.cpp
  machine/machine_encoding.cpp
  machine/plan_json.cpp
  machine/dst.cpp
  machine/exp.cpp
  machine/bmp_preview.cpp
  machine/jef.cpp
  machine/stitch_file.cpp
  machine/block_scale.cpp
  machine/block_transform.cpp
  machine/block_edits.cpp
  machine/shape_recognition.cpp
  machine/shape_outlines.cpp
  machine/recognised_shapes.cpp
  machine/pec.cpp
  machine/pes_geometry.cpp
  machine/pes_reader.cpp
  machine/pes_writer.cpp
  machine/vp3.cpp
  machine/vp3_reader.cpp
  machine/xxx.cpp
)
list(APPEND TSR_CORE_TESTS
  machine/internal/utf8_test.cpp
  machine/machine_encoding_test.cpp
  machine/dst_test.cpp
  machine/exp_test.cpp
  machine/jef_test.cpp
  machine/pes_test.cpp
  machine/vp3_test.cpp
  machine/xxx_test.cpp
  machine/stitch_file_test.cpp
  machine/block_scale_test.cpp
  machine/block_transform_test.cpp
  machine/block_edits_test.cpp
  machine/shape_recognition_test.cpp
  machine/shape_outlines_test.cpp
  machine/recognised_shapes_test.cpp
  machine/machine_round_trip_test.cpp
  machine/machine_parity_test.cpp
  machine/machine_fixtures_test.cpp
)
list(APPEND TSR_CORE_BENCHES
  bench/machine_bench.cpp
)
list(APPEND TSR_CORE_FUZZERS
  fuzz/dst_reader_fuzz.cpp
  fuzz/tap_reader_fuzz.cpp
  fuzz/exp_reader_fuzz.cpp
  fuzz/inf_reader_fuzz.cpp
  fuzz/jef_reader_fuzz.cpp
  fuzz/pes_reader_fuzz.cpp
  fuzz/vp3_reader_fuzz.cpp
  fuzz/xxx_reader_fuzz.cpp
)
