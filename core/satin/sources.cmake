# Sources and native tests of this part of core (paths relative to core/).
# The constructions list theirs in satin/line.cmake, satin/rails.cmake and
# satin/columns.cmake.
list(APPEND TSR_CORE_SOURCES
)
list(APPEND TSR_CORE_BENCHES bench/satin_bench.cpp)
