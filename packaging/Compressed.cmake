# Files the Debian package carries gzip-compressed, as its policy wants: manual pages and the
# changelog. Compressed at configure time (gzip -9n: no name, no time stamp, so the bytes stay
# the same from build to build); editing the source configures again.
function(torwick_install_compressed source destination)
  get_filename_component(name ${source} NAME)
  get_filename_component(source ${source} ABSOLUTE)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${compressed} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

# A manual page, in the section its file name ends with.
function(torwick_install_man_page page)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  torwick_install_compressed(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
