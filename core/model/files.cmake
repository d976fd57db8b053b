# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  model/stitch_font.cpp
  model/shape_spec.cpp
  model/shape_builder.cpp
  model/shape_curves.cpp
  model/shape_params.cpp
  model/shape_handles.cpp
  model/generators.cpp
  model/stitch_build.cpp
  model/project_file.cpp
  model/project_file_writer.cpp
  model/stitch_doc.cpp
  model/symmetry_registry.cpp
  model/symmetry_copies.cpp
  model/symmetry_reader.cpp
  model/symmetry_propagate.cpp
  model/symmetry_joined.cpp
  model/symmetry_relink.cpp
  model/commit_upkeep.cpp
  model/object_edits.cpp
  model/edit_transforms.cpp
)
list(APPEND TSR_CORE_TESTS
  model/shape_builder_test.cpp
  model/shape_params_test.cpp
  model/project_file_test.cpp
  model/symmetry_registry_test.cpp
  model/file_cases_test.cpp
  model/stitch_doc_test.cpp
  model/symmetry_joined_test.cpp
  model/generators_test.cpp
  model/commit_upkeep_test.cpp
  model/object_edits_test.cpp
  model/edit_transforms_test.cpp
  model/symmetry_relink_test.cpp
)
list(APPEND TSR_CORE_FUZZERS
  fuzz/project_file_fuzz.cpp
  fuzz/stitch_doc_fuzz.cpp
)
