# Precompiles the concatenation of HEADERS with COMPILER and FLAGS into OUT.
# The text goes in on standard input and the result comes out on standard
# output, with the root folder as working folder: so the file records neither
# the checkout's folder nor the build folder, and is the same, byte for byte,
# in every clone of a commit. The compiler cache, which hashes it into the key
# of every file compiled with it, then serves those files to any clone.
set(text "")
foreach(header IN LISTS HEADERS)
  file(READ ${header} part)
  string(APPEND text "${part}")
endforeach()
file(WRITE ${OUT}.h "${text}")
execute_process(
  COMMAND ${COMPILER} ${FLAGS} -Xclang -fno-pch-timestamp -MD -MF ${OUT}.d -MT ${OUT} -x c++-header - -o -
  WORKING_DIRECTORY /
  INPUT_FILE ${OUT}.h
  OUTPUT_FILE ${OUT}.tmp
  RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "precompiling ${HEADERS} failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
