# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  applique/applique_steps.cpp
)
list(APPEND TSR_CORE_TESTS
  applique/applique_steps_test.cpp
  applique/applique_cases_test.cpp
)
