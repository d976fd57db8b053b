# Fails when an include runs up a layer of the host: the framework includes
# only itself; the document codec the framework and itself; a feature folder
# the framework, the codec and itself (its tests may reach the program, to
# drive their commands through the dispatcher); the program's lib any of
# those and itself, never the test host or the tests. The build refuses the
# same includes (each library sees only its own include root and those of
# the libraries it links); this names every offending line at once.
#
#   cmake -DHOST_DIR=host -DFEATURES="documents;updates" -P host/tools/check-layers.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(HOST_DIR "${HOST_DIR}" ABSOLUTE)
set(failures "")

function(check_folder folder allowed)
  file(GLOB_RECURSE sources "${HOST_DIR}/${folder}/*.h" "${HOST_DIR}/${folder}/*.cpp")
  foreach(source IN LISTS sources)
    if(source MATCHES "_test\\.cpp$")
      continue()
    endif()
    file(STRINGS "${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^/\"]+)/.*$" "\\1" top "${line}")
      if(NOT top IN_LIST allowed)
        file(RELATIVE_PATH shown "${HOST_DIR}" "${source}")
        list(APPEND failures "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_folder(framework "framework")
check_folder(document-codec "framework;document-codec")
foreach(feature IN LISTS FEATURES)
  check_folder(${feature} "framework;document-codec;${feature}")
endforeach()
check_folder(lib "framework;document-codec;${FEATURES};lib")

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "includes that run up a layer:\n  ${shown}")
endif()
