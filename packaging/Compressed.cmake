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

# A file that names the folder of the Pascal units as @TORWICK_PASCAL_UNITS@: written at install
# time, so that it names the folder under the prefix of that installation (/usr in the package,
# /usr/local for a plain cmake --install, or whatever --prefix gives), then gzip-compressed
# unless PLAIN. RENAME gives the installed name.
function(torwick_install_naming_units source destination)
  cmake_parse_arguments(PARSE_ARGV 2 option "PLAIN" "RENAME" "")
  get_filename_component(name ${source} NAME)
  if(option_RENAME)
    set(name ${option_RENAME})
  endif()
  get_filename_component(source ${source} ABSOLUTE)
  set(written ${CMAKE_CURRENT_BINARY_DIR}/installed/${name})
  set(units "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/torwick/pascal")
  if(option_PLAIN)
    set(compress "")
    set(installed ${written})
  else()
    set(compress "execute_process(COMMAND gzip -9n -c \"${written}\" OUTPUT_FILE \"${written}.gz\"
      COMMAND_ERROR_IS_FATAL ANY)")
    set(installed ${written}.gz)
  endif()
  install(CODE "
    set(TORWICK_PASCAL_UNITS \"${units}\")
    configure_file(\"${source}\" \"${written}\" @ONLY)
    ${compress}
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${destination}\" TYPE FILE FILES \"${installed}\")")
endfunction()
