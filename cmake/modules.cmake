include(${CMAKE_CURRENT_LIST_DIR}/unity.cmake)

# A concept of a module: a sub-folder whose files belong to the module's
# library, with the sibling concepts it may include (USES). The module graph
# check holds includes between sibling concepts to these lines as it holds
# includes between modules to the qm_module lines. Declared before the module.
function(qm_concept dir)
  get_filename_component(parent ${dir} DIRECTORY)
  get_property(built GLOBAL PROPERTY QM_MODULE_BUILT_${parent})
  if(built)
    message(FATAL_ERROR "qm_concept(${dir}): declare it before the qm_module line of ${parent}")
  endif()
  set_property(GLOBAL APPEND PROPERTY QM_CONCEPTS_${parent} ${dir})
endfunction()

# The concept sub-folders declared for a module folder (src/core gives
# src/core/schema, ...), in the order of their lines.
function(qm_concepts_of dir out)
  get_property(concepts GLOBAL PROPERTY QM_CONCEPTS_${dir})
  set(${out} ${concepts} PARENT_SCOPE)
endfunction()

# One static library per source folder: every .cpp directly in the folder or
# in one of its concepts belongs to it, so adding a file needs no build edit.
function(qm_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  set_property(GLOBAL PROPERTY QM_MODULE_BUILT_${dir} TRUE)
  set(globs ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  qm_concepts_of(${dir} concepts)
  foreach(concept IN LISTS concepts)
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${concept}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${excluded}$")
  endforeach()
  if(sources)
    qm_unity_sources(sources ${name} ${sources})
    add_library(${name} STATIC ${sources})
    target_compile_options(${name} PRIVATE ${QM_COVERAGE_OPTIONS})
    qm_use_pch(${name} engine)
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per tests/ folder, its cases labelled with the folder's
# name. The tests of a module's concepts sit in the same sub-folders under
# tests/ as the code under src/, and build into the module's one program.
# SHARDS: the processes its cases are split across (default QM_TEST_SHARDS);
# COST: ctest starts the shards of higher cost first (it stands over the times
# ctest measured before), so that a long program does not start last, in the
# order of declaration, and run on alone at the end.
function(qm_test_folder folder)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "DEPS" ${ARGN})
  set(globs ${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp)
  qm_concepts_of(src/${folder} concepts)
  foreach(concept IN LISTS concepts)
    string(REGEX REPLACE "^src/" "tests/" concept ${concept})
    list(APPEND globs ${PROJECT_SOURCE_DIR}/${concept}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "test_${folder}")
  qm_unity_sources(sources ${target} ${sources})
  if(QM_TESTS)
    add_executable(${target} ${sources})
  else()
    add_library(${target} OBJECT ${sources})
    qm_syntax_only(${target})
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} qm_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  qm_use_pch(${target} test)
  # The folder of the program's sources, for golden files, relative to the
  # build folder the tests run from: an absolute path would differ between
  # checkouts and keep the compiler cache from serving a second clone.
  file(RELATIVE_PATH source_dir ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/tests/${folder})
  target_compile_definitions(${target} PRIVATE QM_TEST_SOURCE_DIR="${source_dir}")
  if(NOT QM_TESTS)
    return()
  endif()
  string(REGEX REPLACE "/.*" "" label "${folder}")
  # A few processes per program, each running its share of the cases (gtest's
  # sharding), rather than a sanitizer process started for every case; each
  # case's result is in the program's output.
  set(shards ${QM_TEST_SHARDS})
  if(ARG_SHARDS)
    set(shards ${ARG_SHARDS})
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    # From the build folder, where the compiler ran.
    add_test(NAME ${target}.${shard} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${target}.${shard} PROPERTIES
      LABELS ${label}
      # A shard that hangs (an open that waits on a FIFO, a walk that loops)
      # fails at the time limit instead of stopping the suite; the limit is
      # generous for a loaded machine and no test measures time.
      TIMEOUT 900
      FIXTURES_REQUIRED sample_game
      ENVIRONMENT "SDL_AUDIODRIVER=dummy;QM_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;QM_SAMPLE_GAME=${QM_SAMPLE_GAME};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    if(ARG_COST)
      set_tests_properties(${target}.${shard} PROPERTIES COST ${ARG_COST})
    endif()
  endforeach()
endfunction()

# The files of target are only checked, not compiled to code (QM_TEST_SYNTAX:
# g++'s pass over the tests, which clang builds and runs): -fsyntax-only, and
# tools/syntax_only.sh leaves an empty object file in place of the one the
# compiler no longer writes, so that a second build skips unchanged files.
function(qm_syntax_only target)
  if(QM_SYNTAX_ONLY)
    return()
  endif()
  target_compile_options(${target} PRIVATE -fsyntax-only)
  set_target_properties(${target} PROPERTIES
    CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/tools/syntax_only.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
endfunction()
