# Builds a scratch MIME database from the package of dictionary files alone
# and checks that both names map to the type, and that the menu entry offers
# the program for that very type.
#   cmake -DDATA=<data folder> -DSCRATCH=<folder> -P check_mime_package.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH}/packages)
configure_file(${DATA}/yomiku-mime.xml ${SCRATCH}/packages/yomiku.xml COPYONLY)
# With the scratch folder on the search path the tool prints no note naming
# it, whose path may hold any word: what is left is the tool's own complaint.
get_filename_component(share ${SCRATCH} DIRECTORY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${share} XDG_DATA_DIRS=${share}
          update-mime-database ${SCRATCH}
  RESULT_VARIABLE code ERROR_VARIABLE err)
if(NOT code EQUAL 0 OR err MATCHES "[Ee]rror|[Ww]arning")
  message(FATAL_ERROR "update-mime-database: ${code}\n${err}")
endif()
file(READ ${SCRATCH}/globs2 globs)
foreach(glob "migemo-dict" "\\*\\.migemo-dict")
  if(NOT globs MATCHES "(^|\n)[0-9]+:text/x-migemo-dict:${glob}(\n|$)")
    message(FATAL_ERROR "no glob ${glob} for text/x-migemo-dict:\n${globs}")
  endif()
endforeach()
file(READ ${SCRATCH}/subclasses subclasses)
if(NOT subclasses MATCHES "text/x-migemo-dict text/plain")
  message(FATAL_ERROR "text/x-migemo-dict is no text/plain:\n${subclasses}")
endif()
# Read whole: file(STRINGS) would turn the line's ";" into a list separator.
file(READ ${DATA}/yomiku.desktop entry)
if(NOT entry MATCHES "\nMimeType=text/x-migemo-dict;\n")
  message(FATAL_ERROR "the menu entry offers yomiku for another type:\n${entry}")
endif()
if(NOT entry MATCHES "\nExec=yomiku %f\n")
  message(FATAL_ERROR "the menu entry does not pass the file on:\n${entry}")
endif()
