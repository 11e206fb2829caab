# Fails unless the shared library's dynamic symbol table defines exactly the
# entry points: the legacy pair and the new API. Run with -DNM=... -DLIBRARY=...
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* ([^ ]+)$" "\\1" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
if(NOT names STREQUAL "GetCs4FigVB;GetCut4FigVB;shelfkey_cutter;shelfkey_status_text;shelfkey_version")
  message(FATAL_ERROR "exports are '${names}', expected exactly the legacy pair and the shelfkey_ functions")
endif()
message(STATUS "exports: ${names}")
