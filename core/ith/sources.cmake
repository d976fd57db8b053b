# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
  ith/ith_containment.cpp
  ith/ith_expansion.cpp
  ith/ith_workflow.cpp
)
list(APPEND TSR_CORE_TESTS
  ith/ith_containment_test.cpp
  ith/ith_expansion_test.cpp
)
