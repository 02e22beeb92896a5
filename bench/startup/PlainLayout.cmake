# Rewrites a stored layout for plain Qt: every class of the layer becomes the
# Qt class it stands on, and the table of those classes goes.
# cmake -DINPUT=<layout.ui> -DOUTPUT=<plain.ui> -P PlainLayout.cmake
file(READ "${INPUT}" layout)

string(REGEX MATCHALL "<class>[^<]+</class>[ \t\r\n]*<extends>[^<]+</extends>" entries "${layout}")
set(classes "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "<class>([^<]+)</class>.*" "\\1" class "${entry}")
  string(REGEX REPLACE ".*<extends>([^<]+)</extends>" "\\1" base "${entry}")
  list(APPEND classes "${class}")
  set("base_of_${class}" "${base}")
endforeach()

foreach(class IN LISTS classes)
  set(base "${base_of_${class}}")
  # A class may stand on another class of the layer (TIniCombo on TComboBox).
  while(DEFINED "base_of_${base}")
    set(base "${base_of_${base}}")
  endwhile()
  string(REPLACE "class=\"${class}\"" "class=\"${base}\"" layout "${layout}")
endforeach()
string(REGEX REPLACE "<customwidgets>.*</customwidgets>" "" layout "${layout}")

file(WRITE "${OUTPUT}" "${layout}")
