# The libraries that the Windows build of the tool needs, compiled from
# Debian's source packages: expat (MARCXML), SQLite (the shelf-list store),
# libharu (the spine labels' PDF), and YAZ with libxml2 (catalogues over
# Z39.50 and SRU). scripts/debian-source.sh fetches and unpacks them into the build
# folder once; nothing of theirs is in the repository.
set(SHELFKEY_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources CACHE PATH
    "Where the Debian source packages of the Windows build's libraries are unpacked")
set(_packages expat sqlite3 libharu libxml2 yaz)
set(_missing)
foreach(_package IN LISTS _packages)
  if(NOT EXISTS ${SHELFKEY_DEBIAN_SOURCES}/${_package}/.unpacked)
    list(APPEND _missing ${_package})
  endif()
endforeach()
if(_missing)
  message(STATUS "Fetching the Debian source packages ${_missing} into ${SHELFKEY_DEBIAN_SOURCES}")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh ${SHELFKEY_DEBIAN_SOURCES} ${_missing}
                  RESULT_VARIABLE _fetched)
  if(NOT _fetched EQUAL 0)
    message(FATAL_ERROR "The Windows build of the tool compiles expat, SQLite, libharu, libxml2 and YAZ from Debian's source packages, "
                        "which could not be fetched (scripts/debian-source.sh). Configure with "
                        "-DSHELFKEY_BUILD_TOOLS=OFF to build without the tool.")
  endif()
endif()

# expat, as a static library of the build (its own CMake project).
set(EXPAT_BUILD_TOOLS OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_DOCS OFF CACHE BOOL "" FORCE)
set(EXPAT_BUILD_PKGCONFIG OFF CACHE BOOL "" FORCE)
set(EXPAT_SHARED_LIBS OFF CACHE BOOL "" FORCE)
set(EXPAT_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
# Debian's patches test XML_DTD as a number, which expat's CMake project
# defines empty: it is given here instead, as 1.
set(EXPAT_DTD OFF CACHE BOOL "" FORCE)
add_subdirectory(${SHELFKEY_DEBIAN_SOURCES}/expat/expat ${CMAKE_BINARY_DIR}/expat EXCLUDE_FROM_ALL)
target_compile_definitions(expat PUBLIC XML_DTD=1)
add_library(EXPAT::EXPAT ALIAS expat)

# SQLite from its single-file amalgamation; the process's own threads only.
add_library(shelfkey_sqlite3 STATIC ${SHELFKEY_DEBIAN_SOURCES}/sqlite3/sqlite3.c)
target_include_directories(shelfkey_sqlite3 SYSTEM PUBLIC ${SHELFKEY_DEBIAN_SOURCES}/sqlite3)
target_compile_definitions(shelfkey_sqlite3 PRIVATE SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0 SQLITE_THREADSAFE=1)
add_library(SQLite::SQLite3 ALIAS shelfkey_sqlite3)

# libharu, as a static library of the build: without libpng and zlib, which
# spine labels do not need (no images; the pages are written uncompressed).
set(_haru ${SHELFKEY_DEBIAN_SOURCES}/libharu)
file(GLOB _haru_sources ${_haru}/src/*.c)
set(LIBHPDF_HAVE_NOPNGLIB ON)
set(HPDF_NOPNGLIB ON)
set(LIBHPDF_HAVE_NOZLIB ON)
set(LIBHPDF_STDC_HEADERS ON)
set(LIBHPDF_HAVE_STDLIB_H ON)
set(LIBHPDF_HAVE_STRING_H ON)
configure_file(${_haru}/include/hpdf_config.h.cmake ${CMAKE_BINARY_DIR}/haru/hpdf_config.h)
add_library(shelfkey_haru STATIC ${_haru_sources})
target_include_directories(shelfkey_haru SYSTEM PUBLIC ${_haru}/include ${CMAKE_BINARY_DIR}/haru)
target_compile_options(shelfkey_haru PRIVATE -w)  # its own code, as it is
target_link_libraries(shelfkey_haru PRIVATE m)
add_library(Haru::Haru ALIAS shelfkey_haru)

# libxml2, which YAZ's SRU reads and writes XML with: its own CMake project,
# static, without what YAZ does not use (iconv, compression, HTTP, Python).
function(shelfkey_add_libxml2)
  set(BUILD_SHARED_LIBS OFF)
  foreach(_part ICONV LZMA ZLIB PYTHON ICU HTTP FTP PROGRAMS TESTS MODULES DOCB C14N CATALOG DEBUG SCHEMATRON
                XINCLUDE XPTR LEGACY)
    set(LIBXML2_WITH_${_part} OFF)
  endforeach()
  add_subdirectory(${SHELFKEY_DEBIAN_SOURCES}/libxml2 ${CMAKE_BINARY_DIR}/libxml2 EXCLUDE_FROM_ALL)
endfunction()
shelfkey_add_libxml2()

# YAZ, as a static library of the build: the sources of its Windows DLL as
# its own Windows makefile lists them (its basic, Z39.50 and ILL parts), with
# libxml2 and without ICU, libxslt or iconv (Windows' own conversions).
set(_yaz ${SHELFKEY_DEBIAN_SOURCES}/yaz)
file(READ ${_yaz}/win/makefile _makefile)
string(REPLACE "\r" "" _makefile "${_makefile}")
set(_yaz_sources)
foreach(_group MISC_OBJS Z3950_OBJS ILL_OBJS)
  # The list runs from "NAME=" to the first empty line.
  string(FIND "${_makefile}" "\n${_group}=" _start)
  if(_start LESS 0)
    message(FATAL_ERROR "YAZ's win/makefile has no list ${_group}: the build cannot tell YAZ's sources")
  endif()
  string(SUBSTRING "${_makefile}" ${_start} -1 _block)
  string(FIND "${_block}" "\n\n" _end)
  string(SUBSTRING "${_block}" 0 ${_end} _block)
  string(REGEX MATCHALL "[a-z0-9_-]+[.]obj" _objects "${_block}")
  foreach(_object IN LISTS _objects)
    string(REGEX REPLACE "[.]obj$" ".c" _source ${_object})
    list(APPEND _yaz_sources ${_yaz}/src/${_source})
  endforeach()
endforeach()
add_library(shelfkey_yaz STATIC ${_yaz_sources})
target_include_directories(shelfkey_yaz SYSTEM PUBLIC ${_yaz}/src)
# Linked in, not a DLL: its declarations neither export nor import.
target_compile_definitions(shelfkey_yaz PUBLIC "YAZ_EXPORT=" "YAZ_IMPORT=" WIN32=1 YAZ_HAVE_XML2=1 YAZ_HAVE_XSLT=0
                                                YAZ_HAVE_ICU=0 HAVE_ICONV_H=0)
target_compile_options(shelfkey_yaz PRIVATE -w)  # its own code, as it is
target_link_libraries(shelfkey_yaz PUBLIC LibXml2 ws2_32 advapi32)
add_library(YAZ::YAZ ALIAS shelfkey_yaz)
