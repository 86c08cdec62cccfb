# The launcher's faces come from Debian's font packages and are compiled into
# qm_launcher_text at build time: PT Sans Regular and Bold (fonts-paratype)
# for text, Roboto Condensed Bold (fonts-roboto-unhinted) for display.
set(QM_LAUNCHER_FACE_REGULAR /usr/share/fonts/truetype/paratype/PTS55F.ttf
    CACHE FILEPATH "The TrueType face of the launcher's body text (PT Sans Regular)")
set(QM_LAUNCHER_FACE_BOLD /usr/share/fonts/truetype/paratype/PTS75F.ttf
    CACHE FILEPATH "The TrueType face of the launcher's labels (PT Sans Bold)")
set(QM_LAUNCHER_FACE_DISPLAY /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf
    CACHE FILEPATH "The TrueType face of the launcher's titles (a bold condensed face)")

foreach(role IN ITEMS regular bold display)
  string(TOUPPER ${role} upper)
  set(face ${QM_LAUNCHER_FACE_${upper}})
  if(NOT EXISTS "${face}")
    message(FATAL_ERROR "The launcher's ${role} face ${face} is missing: install the Debian packages "
                        "fonts-paratype and fonts-roboto-unhinted (tools/install-deps.sh does), "
                        "or set QM_LAUNCHER_FACE_${upper} to another TrueType file.")
  endif()
  set(out ${CMAKE_BINARY_DIR}/generated/launcher/${role}_face_bytes.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${face} -DOUT=${out} -DHEADER=launcher/text/face_bytes.h
            -DNAMESPACE=qm::launcher::text -DFUNCTION=${role}FaceBytes "-DWHAT=launcher ${role} face"
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
    DEPENDS ${face} ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
    COMMENT "Embedding the launcher's ${role} face"
    VERBATIM)
  target_sources(qm_launcher_text PRIVATE ${out})
endforeach()
