# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  machine/internal/utf8.cpp
  machine/machine_encoding.cpp
  machine/dst.cpp
  machine/exp.cpp
  machine/bmp_preview.cpp
  machine/jef.cpp
  machine/stitch_file.cpp
  machine/pec.cpp
  machine/pes_geometry.cpp
  machine/pes_reader.cpp
  machine/pes_writer.cpp
)
list(APPEND TSR_CORE_TESTS
  machine/machine_fixtures_test.cpp
)
