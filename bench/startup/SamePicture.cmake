# Runs the designer's probe and the plain layouts' offscreen, as on a first start, each saving
# its first paint, and fails unless the two pictures are the same: the floor must paint what
# the designer paints, or the ratio between them says little.
# cmake -DDESIGNER=<probe> -DLAYOUTS=<probe> -DFOLDER=<scratch folder> -P SamePicture.cmake
string(RANDOM LENGTH 8 run)
set(folder "${FOLDER}/${run}")
file(REMOVE_RECURSE "${folder}")
file(MAKE_DIRECTORY "${folder}/configuration")

foreach(probe DESIGNER LAYOUTS)
  set(picture "${folder}/${probe}.png")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen "XDG_CONFIG_HOME=${folder}/configuration"
      "TORWICK_FIRST_PAINT=${picture}" "${${probe}}"
    RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0 OR NOT EXISTS "${picture}")
    message(FATAL_ERROR "${${probe}} ended with '${result}' and saved no picture")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${folder}/DESIGNER.png" "${folder}/LAYOUTS.png"
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "the plain layouts no longer paint what the designer paints: compare "
    "${folder}/DESIGNER.png with ${folder}/LAYOUTS.png")
endif()
file(REMOVE_RECURSE "${folder}")
