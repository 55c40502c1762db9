# cmake -DOUTPUT=file -DINPUTS="a;b;c" -P assemble.cmake: OUTPUT is the
# inputs one after the other. One build of the extension per shell API from
# the one shared source.
set(text "")
foreach(input IN LISTS INPUTS)
  file(READ ${input} part)
  string(APPEND text "${part}")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
