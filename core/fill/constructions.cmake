# Sources and native tests of the fill constructions beside the row fill
# (paths relative to core/).
list(APPEND TSR_CORE_SOURCES
)
list(APPEND TSR_CORE_TESTS
)
