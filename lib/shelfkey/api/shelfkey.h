/*
 * Shelfkey: Cutter numbers from the Cutter Four-Figure Table, the
 * Cutter-Sanborn Four-Figure Table and the Library of Congress Cutter table.
 *
 * Two interfaces:
 *   - the classic pair GetCut4FigVB and GetCs4FigVB, which earlier hosts call;
 *   - shelfkey_cutter and shelfkey_version, for new hosts: UTF-8 headings,
 *     the caller's buffer size, status codes, safe on several threads.
 *
 * The four-figure tables are binary table index files that a library
 * supplies; the programs look for them under these names. The LC table is
 * built in and needs no file.
 */
#ifndef SHELFKEY_H
#define SHELFKEY_H

#include <stddef.h>

#define SHELFKEY_CUT4FIG_FILE "CUT4FIG.IDX"
#define SHELFKEY_CS4FIG_FILE "CS4FIG.IDX"

#if defined(_WIN32)
#  define SHELFKEY_CALL __cdecl
#  define SHELFKEY_API
#elif defined(__GNUC__)
#  define SHELFKEY_CALL
#  define SHELFKEY_API __attribute__((visibility("default")))
#else
#  define SHELFKEY_CALL
#  define SHELFKEY_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The classic pair.
 *
 * Both functions turn a heading (an author's name or a title, single-byte
 * text) into its filing key, look the key up in the named table index file
 * and write the Cutter number, or a text beginning with "$$$", into the
 * result buffer. They return the number of characters written, without the
 * terminating zero.
 *
 *   indexFile  name of the table index file (SHELFKEY_CUT4FIG_FILE,
 *              SHELFKEY_CS4FIG_FILE); a bare name is looked for in the
 *              process's current directory
 *   heading    zero-terminated heading, read only, any length
 *   result     receives the text and its zero: at least 26 bytes for
 *              GetCut4FigVB and 25 bytes for GetCs4FigVB
 *
 * Texts other than a Cutter number:
 *   "$$$CUT4FIG File Not Found" / "$$$CS4FIG File Not Found"
 *       the index file cannot be opened
 *   "$$$CUT4FIG File Damaged" / "$$$CS4FIG File Damaged"
 *       the index file breaks the rules of its format
 *
 * The functions keep static buffers: calls must never overlap, on any thread.
 * They use the cdecl calling convention on every platform.
 */

/* Cutter Four-Figure Table: one to three letters, then the table number. */
SHELFKEY_API int SHELFKEY_CALL GetCut4FigVB(const char *indexFile, const char *heading, char *result);

/* Cutter-Sanborn Four-Figure Table: one capital, then the table number. */
SHELFKEY_API int SHELFKEY_CALL GetCs4FigVB(const char *indexFile, const char *heading, char *result);

/* Function pointer types for hosts that load the library at run time. */
typedef int (SHELFKEY_CALL *ShelfkeyEntryPoint)(const char *indexFile, const char *heading, char *result);

/*
 * The API for new hosts.
 *
 * shelfkey_cutter writes the Cutter number of a heading into out and returns
 * its length (without the terminating zero), or a negative status below.
 *
 *   scheme        SHELFKEY_SCHEME_CUTTER, SHELFKEY_SCHEME_SANBORN or
 *                 SHELFKEY_SCHEME_LC
 *   table_file    the scheme's table index file; a bare name is looked for
 *                 in the process's current directory. The LC table needs
 *                 none: it is ignored and may be NULL
 *   heading_utf8  zero-terminated UTF-8: accented and special letters file
 *                 as in a library record (Łódź files as LODZ); for an ASCII
 *                 heading the number is exactly the classic pair's text
 *   out           receives the number and its zero; capacity is its size in
 *                 bytes (SHELFKEY_CUTTER_CAPACITY is always enough). An LC
 *                 Cutter comes with its full stop: ".S23"
 *
 * On every negative status out holds the empty string (when capacity > 0).
 * No static storage is used: calls may run on several threads at once. No
 * C++ exception leaves the library.
 */
enum {
  SHELFKEY_SCHEME_CUTTER = 0,  /* Cutter Four-Figure Table */
  SHELFKEY_SCHEME_SANBORN = 1, /* Cutter-Sanborn Four-Figure Table */
  SHELFKEY_SCHEME_LC = 2        /* Library of Congress Cutter table (no table file) */
};

enum {
  SHELFKEY_TABLE_NOT_FOUND = -1,  /* the table index file cannot be opened */
  SHELFKEY_TABLE_DAMAGED = -2,    /* it breaks the rules of its format */
  SHELFKEY_BUFFER_TOO_SMALL = -3, /* the number does not fit out */
  SHELFKEY_BAD_ARGUMENT = -4,     /* a null pointer, or a heading that is not UTF-8 */
  SHELFKEY_UNKNOWN_SCHEME = -5,   /* a scheme that this library does not know */
  SHELFKEY_INTERNAL_ERROR = -6,   /* the library could not finish (out of memory) */
  SHELFKEY_NOTHING_TO_FILE = -7   /* LC: the heading has no letter or digit to file under */
};

#define SHELFKEY_CUTTER_CAPACITY 32

SHELFKEY_API int SHELFKEY_CALL shelfkey_cutter(int scheme, const char *table_file, const char *heading_utf8,
                                               char *out, size_t capacity);

/* The library's version, such as "1.10.6": static text, never freed. */
SHELFKEY_API const char *SHELFKEY_CALL shelfkey_version(void);

/* A short English text for a status of shelfkey_cutter: static, never freed. */
SHELFKEY_API const char *SHELFKEY_CALL shelfkey_status_text(int status);

typedef int (SHELFKEY_CALL *ShelfkeyCutterFunction)(int scheme, const char *table_file, const char *heading_utf8,
                                                    char *out, size_t capacity);
typedef const char *(SHELFKEY_CALL *ShelfkeyVersionFunction)(void);

#ifdef __cplusplus
}
#endif

#endif /* SHELFKEY_H */
