# The module graph check on small source trees written here: a sound tree
# passes; an upward include, an include of a sub-folder module from its
# parent, a cycle, an upward include between two concepts of one module, a
# concept including its module's own folder, a cycle of concepts and a file in
# a sub-folder that is neither a module nor a declared concept each fail with a
# line that names what is wrong.
#
#   cmake -DCHECK=<check_module_graph.cmake> -DWORK=<scratch folder> -P module_graph_test.cmake
cmake_minimum_required(VERSION 3.25)

set(graph_build "
# low at the bottom, its sub-folder above it, high on top
qm_module(qm_low src/low DEPS Threads::Threads)
qm_module(qm_low_sub src/low/sub DEPS qm_low PkgConfig::SDL2)
# high's concepts, from the bottom
qm_concept(src/high/base)
qm_concept(src/high/middle USES base)
qm_concept(src/high/top
  USES middle)
qm_module(qm_high src/high EXCLUDE main.cpp
  DEPS qm_low_sub)
")
set(concept_cycle_build "
qm_module(qm_low src/low)
qm_concept(src/high/base USES top)
qm_concept(src/high/middle USES base)
qm_concept(src/high/top USES middle)
qm_module(qm_high src/high DEPS qm_low)
")
set(cycle_build "
qm_module(qm_low src/low DEPS qm_high)
qm_module(qm_low_sub src/low/sub DEPS qm_low)
qm_module(qm_high src/high DEPS qm_low_sub)
")
set(sound_files
  "src/low/a.h=#include <vector>\n#include \"b.h\"\n"
  "src/low/sub/b.h=#include \"low/a.h\"\n"
  "src/high/c.cpp=  #  include \"low/sub/b.h\"\n#include \"low/a.h\"\n#include \"high/c.h\"\n#include \"generated/x.h\"\n#include \"high/top/t.h\"\n"
  "src/high/base/b.h=#include \"low/a.h\"\n"
  "src/high/middle/m.h=#include \"high/base/b.h\"\n"
  "src/high/top/t.cpp=#include \"high/top/t.h\"\n#include \"high/base/b.h\"\n#include \"low/sub/b.h\"\n")

# name | build text | extra file | expected exit (0 or 1) | expected line
set(cases
  "sound|graph_build||0|module graph: 3 modules and 3 concepts without a cycle, 10 includes in 6 files"
  "upward include|graph_build|src/low/up.cpp=#include \"high/c.h\"\n|1|src/low/up.cpp includes \"high/c.h\" of qm_high, which qm_low does not depend on"
  "parent includes its sub-folder|graph_build|src/low/down.h=#include \"low/sub/b.h\"\n|1|src/low/down.h includes \"low/sub/b.h\" of qm_low_sub, which qm_low does not depend on"
  "cycle|cycle_build||1|module graph: cycle qm_low -> qm_high -> qm_low_sub -> qm_low"
  "upward include between concepts|graph_build|src/high/base/up.h=#include \"high/middle/m.h\"\n|1|src/high/base/up.h includes \"high/middle/m.h\" of concept src/high/middle, which concept src/high/base does not use"
  "concept includes its module's folder|graph_build|src/high/top/up.h=#include \"high/c.h\"\n|1|src/high/top/up.h includes \"high/c.h\" of qm_high's own folder, which concept src/high/top sits below"
  "undeclared sub-folder|graph_build|src/high/loose/l.cpp=#include \"high/top/t.h\"\n|1|src/high/loose/l.cpp lies in src/high/loose, which is neither a module's folder nor a declared concept of qm_high"
  "cycle of concepts|concept_cycle_build||1|module graph: cycle src/high/base -> src/high/top -> src/high/middle ->")

set(failures 0)
set(index 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 build_variable)
  list(GET fields 2 extra)
  list(GET fields 3 expected_exit)
  list(GET fields 4 expected_line)

  math(EXPR index "${index} + 1")
  set(tree "${WORK}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  file(WRITE "${tree}/src/CMakeLists.txt" "${${build_variable}}")
  foreach(entry IN LISTS sound_files extra)
    if(entry)
      string(REGEX REPLACE "=.*" "" path "${entry}")
      string(REGEX REPLACE "^[^=]*=" "" text "${entry}")
      string(REPLACE "\\n" "\n" text "${text}")
      file(WRITE "${tree}/${path}" "${text}")
    endif()
  endforeach()

  execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${tree} -P "${CHECK}"
                  RESULT_VARIABLE exit OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT exit EQUAL 0)
    set(exit 1)
  endif()
  string(FIND "${out}" "${expected_line}" found)
  if(exit EQUAL expected_exit AND found GREATER -1)
    message(STATUS "[  PASSED ] ${name}")
  else()
    message(NOTICE "[  FAILED ] ${name}: exit ${exit}, wanted ${expected_exit} and the line\n  ${expected_line}\ngot:\n${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} module graph case(s) failed")
endif()
