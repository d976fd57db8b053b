# Sources and native tests of this part of core (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
)
list(APPEND TSR_CORE_TESTS
)
