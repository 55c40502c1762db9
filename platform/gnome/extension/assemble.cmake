# cmake -DOUTPUT=file -DINPUTS=a,b,c -P assemble.cmake: OUTPUT is the inputs
# one after the other. One build of the extension per shell API from the one
# shared source.
string(REPLACE "," ";" inputs "${INPUTS}")
set(text "")
foreach(input IN LISTS inputs)
  file(READ ${input} part)
  if(part STREQUAL "")
    message(FATAL_ERROR "${input}: missing or empty")
  endif()
  string(APPEND text "${part}")
endforeach()
file(WRITE ${OUTPUT}.tmp "${text}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
