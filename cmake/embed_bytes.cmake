# Script mode: writes OUT, a C++ source holding the bytes of INPUT (unpacked
# with GZIP first when its name ends in .gz), answered by the function
# FUNCTION of NAMESPACE, which HEADER declares as
#   std::span<const uint8_t> FUNCTION();
# WHAT names the file in messages.
if(INPUT MATCHES "\\.gz$")
  set(unpacked ${OUT}.unpacked)
  execute_process(COMMAND ${GZIP} -dc ${INPUT} OUTPUT_FILE ${unpacked} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not unpack the ${WHAT} ${INPUT}: ${status}")
  endif()
else()
  set(unpacked ${INPUT})
endif()
file(READ ${unpacked} input_hex HEX)
if(input_hex STREQUAL "")
  message(FATAL_ERROR "The ${WHAT} ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," input_bytes "${input_hex}")
# Sixteen bytes a line keeps the generated file readable in a diff tool.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " input_bytes "${input_bytes}")
string(STRIP "${input_bytes}" input_bytes)
file(WRITE ${OUT}.tmp
"// Generated from ${INPUT} at build time; do not edit.\n"
"#include \"${HEADER}\"\n\n"
"namespace ${NAMESPACE} {\nnamespace {\n"
"constexpr uint8_t kBytes[] = {\n    ${input_bytes}\n};\n"
"} // namespace\n\n"
"std::span<const uint8_t> ${FUNCTION}() { return kBytes; }\n\n"
"} // namespace ${NAMESPACE}\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
if(INPUT MATCHES "\\.gz$")
  file(REMOVE ${unpacked})
endif()
