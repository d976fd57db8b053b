# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  ith/ith_seam.cpp
  ith/ith_lines.cpp
  ith/ith_envelope.cpp
  ith/ith_steps.cpp
  ith/ith_parts.cpp
  ith/ith_defaults.cpp
  ith/ith_remap.cpp
  ith/ith_overlay.cpp
  ith/ith_envelope_split.cpp
)
list(APPEND TSR_CORE_TESTS
  ith/ith_seam_test.cpp
  ith/ith_steps_test.cpp
  ith/ith_cases_test.cpp
  ith/ith_defaults_test.cpp
  ith/ith_overlay_test.cpp
  ith/ith_envelope_split_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/ith_bench.cpp)
