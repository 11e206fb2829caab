# The name that a shared library is loaded by at run time (its SONAME, as
# its Debian runtime package installs it: libyaz.so.5), read from the
# library that the build links against; for libraries that the programs load
# when first needed rather than link.
#   shelfkey_shared_library_name(OUT_VARIABLE LINK_LIBRARY)
function(shelfkey_shared_library_name out library)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE _headers ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^ \n]+)" _ "${_headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "cannot tell the name of the shared library ${library}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
