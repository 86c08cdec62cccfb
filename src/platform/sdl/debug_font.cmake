# The debug text draws with an 8 x 8 console font that a Debian package ships;
# it is decompressed and compiled into qm_platform_sdl at build time.
set(QM_DEBUG_FONT /usr/share/consolefonts/Lat15-VGA8.psf.gz
    CACHE FILEPATH "The 8 x 8 PSF console font (gzip-compressed or plain) that the debug text draws with")
if(NOT EXISTS "${QM_DEBUG_FONT}")
  message(FATAL_ERROR "The debug text font ${QM_DEBUG_FONT} is missing: install the Debian package "
                      "console-setup-linux (tools/install-deps.sh does), or set QM_DEBUG_FONT to another PSF font.")
endif()
find_program(QM_GZIP gzip)
if(NOT QM_GZIP AND QM_DEBUG_FONT MATCHES "\\.gz$")
  message(FATAL_ERROR "gzip is needed to unpack the debug text font ${QM_DEBUG_FONT}.")
endif()

set(qm_debug_font_cpp ${CMAKE_BINARY_DIR}/generated/platform/debug_font_bytes.cpp)
add_custom_command(
  OUTPUT ${qm_debug_font_cpp}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${QM_DEBUG_FONT} -DGZIP=${QM_GZIP} -DOUT=${qm_debug_font_cpp}
          -DHEADER=platform/sdl/debug_font.h -DNAMESPACE=qm::platform -DFUNCTION=embeddedDebugFont
          "-DWHAT=debug text font" -P ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
  DEPENDS ${QM_DEBUG_FONT} ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
  COMMENT "Embedding the debug text font"
  VERBATIM)
target_sources(qm_platform_sdl PRIVATE ${qm_debug_font_cpp})
