# The foundation texts are compiled into qm_script: the .qms files here become
# a generated source in the build folder.
set(qm_foundation_dir ${PROJECT_SOURCE_DIR}/src/script/foundation)
set(qm_foundation_cpp ${CMAKE_BINARY_DIR}/generated/script/foundation_text.cpp)
add_custom_command(
  OUTPUT ${qm_foundation_cpp}
  COMMAND ${CMAKE_COMMAND} -DTRAITS=${qm_foundation_dir}/traits.qms -DTYPES=${qm_foundation_dir}/types.qms
          -DOUT=${qm_foundation_cpp} -P ${qm_foundation_dir}/embed_text.cmake
  DEPENDS ${qm_foundation_dir}/traits.qms ${qm_foundation_dir}/types.qms ${qm_foundation_dir}/embed_text.cmake
  COMMENT "Embedding the foundation texts"
  VERBATIM)
target_sources(qm_script PRIVATE ${qm_foundation_cpp})
