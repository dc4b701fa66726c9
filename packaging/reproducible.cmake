# Run by CPack on the staged tree just before it packs it: the programs lose
# their .comment section (the compiler's name and version, from the C
# runtime's objects too). CPack itself dates every file in the package
# SOURCE_DATE_EPOCH, which script/package sets to the last commit's time.
find_program(ZEQ_OBJCOPY objcopy REQUIRED)
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT programs)
  message(FATAL_ERROR "no programs staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND ${ZEQ_OBJCOPY} --remove-section=.comment ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
