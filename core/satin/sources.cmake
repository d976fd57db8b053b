# Sources and native tests of this part of core (paths relative to core/).
# The constructions list theirs in satin/line.cmake, satin/rails.cmake and
# satin/columns.cmake.
list(APPEND TSR_CORE_SOURCES
  satin/internal/pending_line.cpp
  satin/internal/pending_rails.cpp
)
