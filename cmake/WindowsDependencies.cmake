# The libraries that the Windows build of the tool needs, compiled from
# Debian's source packages: expat (MARCXML), SQLite (the shelf-list store)
# and libharu (the spine labels' PDF). scripts/debian-source.sh fetches and unpacks them into the build
# folder once; nothing of theirs is in the repository.
set(SHELFKEY_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources CACHE PATH
    "Where the Debian source packages of the Windows build's libraries are unpacked")
set(_packages expat sqlite3 libharu)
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
    message(FATAL_ERROR "The Windows build of the tool compiles expat, SQLite and libharu from Debian's source packages, "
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
