# The satin picture program: one SVG per fixture, for a person to look at.
# Fixture files are listed in TSR_SATIN_PICTURE_FIXTURES by the satin
# fragments; they are compiled into the program itself, so their
# registrations are never dropped by the linker. Built with the tests, never
# run by them.
add_executable(tessaryn_satin_pictures
  tests/support/satin_picture.cpp
  tests/support/satin_pictures_main.cpp
  ${TSR_SATIN_PICTURE_FIXTURES})
# GoogleTest for the shared fixtures' readers (tests/satin_letters.h).
target_link_libraries(tessaryn_satin_pictures PRIVATE tessaryn_core GTest::gtest)
target_compile_definitions(tessaryn_satin_pictures PRIVATE TSR_CORE_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
add_dependencies(tessaryn_core_tests tessaryn_satin_pictures)
