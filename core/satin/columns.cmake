# Sources and native tests of these satin constructions (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
)
list(APPEND TSR_CORE_TESTS
  satin/satin_letters_test.cpp
)
