# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  lettering/glyph_alias.cpp
  lettering/glyph_placement.cpp
  lettering/glyph_color_parts.cpp
)
list(APPEND TSR_CORE_TESTS
  lettering/glyph_alias_test.cpp
)
