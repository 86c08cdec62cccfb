# Script mode: writes OUT, a C++ source holding the bytes of the PSF font FONT
# (unpacked with GZIP first when its name ends in .gz).
if(FONT MATCHES "\\.gz$")
  set(unpacked ${OUT}.psf)
  execute_process(COMMAND ${GZIP} -dc ${FONT} OUTPUT_FILE ${unpacked} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "Could not unpack the debug text font ${FONT}: ${status}")
  endif()
else()
  set(unpacked ${FONT})
endif()
file(READ ${unpacked} font_hex HEX)
if(font_hex STREQUAL "")
  message(FATAL_ERROR "The debug text font ${FONT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," font_bytes "${font_hex}")
# Sixteen bytes a line keeps the generated file readable in a diff tool.
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 sixteen_bytes)
string(REGEX REPLACE "(${sixteen_bytes})" "\\1\n    " font_bytes "${font_bytes}")
string(STRIP "${font_bytes}" font_bytes)
file(WRITE ${OUT}.tmp
"// Generated from ${FONT} at build time; do not edit.\n"
"#include \"platform/sdl/debug_font.h\"\n\n"
"namespace qm::platform {\nnamespace {\n"
"constexpr uint8_t kFontBytes[] = {\n    ${font_bytes}\n};\n"
"} // namespace\n\n"
"std::span<const uint8_t> embeddedDebugFont() { return kFontBytes; }\n\n"
"} // namespace qm::platform\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
if(FONT MATCHES "\\.gz$")
  file(REMOVE ${unpacked})
endif()
