# add_model_program(<name> [DIR <dir>] [MAIN <source>])
#
# A model program as a user builds one: in <dir> (default: the folder <name>
# below the calling CMakeLists.txt)
#   model.cpp   - the model's description (its model data file is written from
#                 it and its FLAGS come from it)
#   blocks.cpp  - its operation blocks (IN0001, EXECTN, V10001, V20001, OUTPUT)
#   program.cpp - (optional) what the main program takes from the model
#                 (FLAGS, name, user defined entities) when model.cpp leaves
#                 it out, so that one test can link several models
# and a main program <source> (default: program_main.cpp beside the calling
# CMakeLists.txt) that sets FLAGS, calls MAINA and then SUCCES.
# Builds the library <name>_model (the description, for tests that write the
# model data file) and the executable <name>_program.
function(add_model_program name)
  cmake_parse_arguments(PROG "" "DIR;MAIN" "" ${ARGN})
  if(NOT PROG_DIR)
    set(PROG_DIR ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endif()
  if(NOT PROG_MAIN)
    set(PROG_MAIN ${CMAKE_CURRENT_SOURCE_DIR}/program_main.cpp)
  endif()
  add_library(${name}_model STATIC ${PROG_DIR}/model.cpp)
  target_include_directories(${name}_model PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_model PUBLIC tnet_mdbwriter tnet_runtime)
  set(sources ${PROG_DIR}/blocks.cpp ${PROG_MAIN})
  if(EXISTS ${PROG_DIR}/program.cpp)
    list(APPEND sources ${PROG_DIR}/program.cpp)
  endif()
  add_executable(${name}_program ${sources})
  target_link_libraries(${name}_program PRIVATE ${name}_model tnet_runtime)
endfunction()
