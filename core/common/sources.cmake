# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  common/js_number.cpp
  common/js_json.cpp
  common/js_math_exp.cpp
  common/js_math_inverse.cpp
  common/js_math_trig.cpp
  common/internal/js_math_rem_pio2.cpp
  common/internal/js_math_tables.cpp
  common/internal/lone_surrogates.cpp
  common/internal/quick_json_reader.cpp
  common/js_string.cpp
  common/utf8.cpp
  common/uuid.cpp
  common/calculation_error.cpp
  common/cache_registry.cpp
)
list(APPEND TSR_CORE_TESTS
  common/cache_registry_test.cpp
  common/identity_cache_test.cpp
  common/js_math_test.cpp
  common/js_number_test.cpp
  common/lru_cache_test.cpp
  common/utf8_test.cpp
  common/js_common_test.cpp
  common/calculation_error_test.cpp
  common/internal/quick_json_reader_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/path_bench.cpp)
list(APPEND TSR_CORE_FUZZERS fuzz/json_reader_fuzz.cpp)
