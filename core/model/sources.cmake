# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  model/design_object.cpp
  model/fill_params.cpp
  model/line_params.cpp
  model/object_queries.cpp
  model/object_view.cpp
  model/project_view.cpp
  model/ith_params.cpp
  model/ith_containment.cpp
  model/ith_expansion.cpp
  model/palette.cpp
  model/project.cpp
  model/satin_outline.cpp
  model/satin_params.cpp
  model/stitch_params.cpp
  model/stitch_modes.cpp
  model/stitch_command.cpp
  model/thread_match.cpp
)
list(APPEND TSR_CORE_TESTS
  model/object_queries_test.cpp
  model/object_view_test.cpp
  model/palette_test.cpp
  model/stitch_params_test.cpp
  model/stitch_modes_test.cpp
  model/ith_params_test.cpp
  model/ith_containment_test.cpp
  model/ith_expansion_test.cpp
  model/project_test.cpp
  model/model_cases_test.cpp
  model/thread_match_test.cpp
)
list(APPEND TSR_CORE_BENCHES bench/record_bench.cpp)
