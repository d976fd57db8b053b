# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  plan/calculation_error.cpp
  plan/stitch_plan.cpp
)
list(APPEND TSR_CORE_TESTS
  plan/calculation_error_test.cpp
  plan/stitch_plan_test.cpp
)
