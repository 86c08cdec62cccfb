# Unity (jumbo) builds: with QM_UNITY_BATCH_SIZE above 1, a module's files
# (and a test program's) compile in batches of that many, each batch one file that includes them, so
# the big project headers are read once a batch instead of once a file.
# CMake's own batches (CMAKE_UNITY_BUILD, left off) include the files by
# absolute path, which differs between clones and so keeps the compiler cache
# from serving a second checkout; these include them by a path relative to the
# batch file, the same in every clone whose build folder sits at the same place
# in the checkout.
# File-local names (anonymous namespaces, statics) so meet the other files of
# their module and must not repeat among them: give each its own name, or keep
# a helper several files need once in a header. Adding a file shifts the
# batches after it, so a repeat can surface in another batch later.
# In tests, gtest's own namespace is ::testing (qm::testing holds our support
# code), and a folder's shared test header keeps its helpers in a namespace of
# its own rather than in a nested `testing`.
# A file that cannot share a batch (it defines macros, or has per-file compile
# options) carries SKIP_UNITY_BUILD_INCLUSION, or per-file options, and
# compiles alone.

set(QM_UNITY_BATCH_SIZE 0 CACHE STRING "Files compiled together in one unity batch (0: each alone)")

# Sets out to the files to compile for target in place of sources.
function(qm_unity_sources out target)
  set(sources ${ARGN})
  set(batch_size ${QM_UNITY_BATCH_SIZE})
  if(NOT batch_size GREATER 1)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity)
  # In the order of the files' names, whatever concept folder holds them: a
  # file moving between the folders of its module keeps its batch.
  set(keyed "")
  foreach(source IN LISTS sources)
    get_filename_component(name ${source} NAME)
    list(APPEND keyed "${name}|${source}")
  endforeach()
  list(SORT keyed)
  list(TRANSFORM keyed REPLACE "^[^|]*\\|" "")
  set(sources ${keyed})
  set(alone "")
  set(batched "")
  foreach(source IN LISTS sources)
    set(own FALSE)
    foreach(property IN ITEMS SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${source} ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    if(own)
      list(APPEND alone ${source})
    else()
      list(APPEND batched ${source})
    endif()
  endforeach()
  set(result ${alone})
  list(LENGTH batched count)
  if(count LESS 2)
    list(APPEND result ${batched})
  else()
    set(index 0)
    set(text "")
    set(filled 0)
    foreach(source IN LISTS batched)
      file(RELATIVE_PATH path ${dir} ${source})
      string(APPEND text "#include \"${path}\"\n")
      math(EXPR filled "${filled} + 1")
      list(LENGTH batched count)
      math(EXPR done "${index} * ${batch_size} + ${filled}")
      if(filled EQUAL batch_size OR done EQUAL count)
        set(file ${dir}/${target}_${index}.cpp)
        # Rewritten only when its text changes, so nothing rebuilds needlessly.
        file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
        list(APPEND result ${file})
        math(EXPR index "${index} + 1")
        set(text "")
        set(filled 0)
      endif()
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

