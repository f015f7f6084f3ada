# Run by CPack on the staged files: CPACK_STRIP_FILES strips the symbols,
# and this drops the compiler's .comment and .note sections too, as Debian's
# own packaging tools do.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/games/*")
foreach(binary IN LISTS staged)
  execute_process(
    COMMAND "${CPACK_PYOKO_STRIP}" --remove-section=.comment --remove-section=.note "${binary}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not strip ${binary}")
  endif()
endforeach()
message(STATUS "stripped notes from: ${staged} (staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY})")
