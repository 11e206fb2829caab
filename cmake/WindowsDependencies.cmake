# The libraries that the Windows build of the tool needs, compiled from
# Debian's source packages: expat (MARCXML) and SQLite (the shelf-list
# store). scripts/debian-source.sh fetches and unpacks them into the build
# folder once; nothing of theirs is in the repository.
set(SHELFKEY_DEBIAN_SOURCES ${CMAKE_BINARY_DIR}/debian-sources CACHE PATH
    "Where the Debian source packages of the Windows build's libraries are unpacked")
if(NOT EXISTS ${SHELFKEY_DEBIAN_SOURCES}/expat/.unpacked OR NOT EXISTS ${SHELFKEY_DEBIAN_SOURCES}/sqlite3/.unpacked)
  message(STATUS "Fetching the Debian source packages of expat and SQLite into ${SHELFKEY_DEBIAN_SOURCES}")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh ${SHELFKEY_DEBIAN_SOURCES} expat sqlite3
                  RESULT_VARIABLE _fetched)
  if(NOT _fetched EQUAL 0)
    message(FATAL_ERROR "The Windows build of the tool compiles expat and SQLite from Debian's source packages, "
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
