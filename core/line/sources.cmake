# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  line/manual_stitch.cpp
  line/redwork.cpp
  line/internal/redwork_pieces.cpp
  line/internal/redwork_cuts.cpp
  line/internal/redwork_graph.cpp
  line/running_style.cpp
  line/running_stitch.cpp
)
list(APPEND TSR_CORE_TESTS
  line/manual_stitch_test.cpp
  line/redwork_test.cpp
  line/running_stitch_test.cpp
  line/running_style_test.cpp
)
