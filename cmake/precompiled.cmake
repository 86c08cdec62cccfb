# Precompiled system headers for clang builds. Each file compiles with the
# precompiled standard headers (and the test framework, for the tests) of its
# flavour, whose compile options it must share: clang refuses a precompiled
# file built with other optimisation or sanitizer options. The flavours:
#   engine  the module libraries and the fuzz targets (with coverage)
#   tool    the program's main file and the fixture writer
#   bench   the benchmarks (without the sanitizers' checks in a sanitizer build)
#   test    the test programs (unoptimised under the sanitizers)
# Only system headers go in (see make_pch.cmake for why the result is the same
# in every clone and so keeps the compiler cache shared across folders).
option(QM_PCH "Compile with precompiled system headers (clang)" ON)
set(QM_PCH_ACTIVE OFF)
if(QM_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(QM_PCH_ACTIVE ON)
endif()

# Adds the precompiled file of a flavour, built with the compile options the
# files of that flavour get beyond their include folders and definitions.
function(qm_pch_flavour flavour)
  cmake_parse_arguments(ARG "" "" "HEADERS;OPTIONS" ${ARGN})
  if(NOT QM_PCH_ACTIVE)
    return()
  endif()
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  get_directory_property(options DIRECTORY ${PROJECT_SOURCE_DIR} COMPILE_OPTIONS)
  # Paths of the checkout stay out: they would make each clone's file differ.
  list(FILTER options EXCLUDE REGEX "prefix-map")
  list(APPEND flags ${options} ${ARG_OPTIONS} ${CMAKE_CXX${CMAKE_CXX_STANDARD}_STANDARD_COMPILE_OPTION})
  set(out ${CMAKE_BINARY_DIR}/pch/${flavour}.pch)
  set(headers ${PROJECT_SOURCE_DIR}/cmake/precompiled/common.h ${ARG_HEADERS})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER} "-DFLAGS=${flags}" "-DHEADERS=${headers}" -DOUT=${out}
            -P ${PROJECT_SOURCE_DIR}/cmake/make_pch.cmake
    DEPENDS ${headers} ${PROJECT_SOURCE_DIR}/cmake/make_pch.cmake
    DEPFILE ${out}.d
    COMMENT "Precompiling the system headers (${flavour})"
    VERBATIM)
  add_custom_target(qm_pch_${flavour} DEPENDS ${out})
endfunction()

# Compiles a target's files with its flavour's precompiled headers.
function(qm_use_pch target flavour)
  if(QM_PCH_ACTIVE)
    target_compile_options(${target} PRIVATE "SHELL:-include-pch \"${CMAKE_BINARY_DIR}/pch/${flavour}.pch\"")
    add_dependencies(${target} qm_pch_${flavour})
  endif()
endfunction()
