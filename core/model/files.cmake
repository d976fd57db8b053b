# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  model/stitch_font.cpp
  model/shape_spec.cpp
  model/generators.cpp
  model/stitch_build.cpp
  model/project_file.cpp
  model/project_file_writer.cpp
  model/stitch_doc.cpp
)
list(APPEND TSR_CORE_TESTS
  model/project_file_test.cpp
)
