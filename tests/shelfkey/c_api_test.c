/* The new API from C, as a host program calls it: statuses, buffer sizes,
 * UTF-8 headings, and the same numbers as the classic pair, also from
 * several threads at once.
 *   c_api_test TABLES-FOLDER SCRATCH-FOLDER */
#include "shelfkey.h"

#include <pthread.h>
#include <stdio.h>
#include <string.h>

static const char *const kHeadings[] = {
    "Van Buren, Martin", "Mc Donald", "McDonald", "MacDonald", "M'Donald", "Smith, John",
    "Scott", "Adams", "Zimmerman, Hans", "St. John", "De La Cruz", "del Rio", "[sic] Jones",
    "Jones [i.e. Johns]", "1984", "  ", "", "O'Brien", "Schreiber", "Quinn", "IBM",
    "Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    "$aSmith$bJohn", "von Braun", "El-Said", "Le Carre", "Xu", "Yates", "Ortega y Gasset"};
#define HEADINGS (sizeof kHeadings / sizeof kHeadings[0])

static char g_cut[2][HEADINGS][64];  /* the classic pair's answers, per scheme */
static char g_tables[2][512];
static int g_failures;

#define CHECK(cond, ...)                     \
  do {                                       \
    if (!(cond)) {                           \
      fprintf(stderr, __VA_ARGS__);          \
      fputc('\n', stderr);                   \
      ++g_failures;                          \
    }                                        \
  } while (0)

static void *Worker(void *arg) {
  int *mismatches = (int *)arg;
  char out[SHELFKEY_CUTTER_CAPACITY];
  for (int round = 0; round < 200; ++round) {
    for (int scheme = 0; scheme < 2; ++scheme) {
      for (size_t i = 0; i < HEADINGS; ++i) {
        const int n = shelfkey_cutter(scheme, g_tables[scheme], kHeadings[i], out, sizeof out);
        if (n != (int)strlen(g_cut[scheme][i]) || strcmp(out, g_cut[scheme][i]) != 0) ++*mismatches;
      }
    }
  }
  return NULL;
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: c_api_test TABLES-FOLDER SCRATCH-FOLDER\n");
    return 2;
  }
  snprintf(g_tables[0], sizeof g_tables[0], "%s/%s", argv[1], SHELFKEY_CUT4FIG_FILE);
  snprintf(g_tables[1], sizeof g_tables[1], "%s/%s", argv[1], SHELFKEY_CS4FIG_FILE);

  CHECK(strcmp(shelfkey_version(), SHELFKEY_EXPECTED_VERSION) == 0, "version %s", shelfkey_version());

  /* For ASCII headings, exactly the classic pair's text. */
  char out[SHELFKEY_CUTTER_CAPACITY];
  for (size_t i = 0; i < HEADINGS; ++i) {
    GetCut4FigVB(g_tables[0], kHeadings[i], g_cut[0][i]);
    GetCs4FigVB(g_tables[1], kHeadings[i], g_cut[1][i]);
    for (int scheme = 0; scheme < 2; ++scheme) {
      const int n = shelfkey_cutter(scheme, g_tables[scheme], kHeadings[i], out, sizeof out);
      CHECK(n == (int)strlen(g_cut[scheme][i]) && strcmp(out, g_cut[scheme][i]) == 0,
            "scheme %d, \"%s\": %d \"%s\", the classic pair gives \"%s\"", scheme, kHeadings[i], n, out,
            g_cut[scheme][i]);
    }
  }

  /* UTF-8: letters file as their base letters, as in a record. */
  char ascii[SHELFKEY_CUTTER_CAPACITY];
  CHECK(shelfkey_cutter(SHELFKEY_SCHEME_CUTTER, g_tables[0], "\xC5\x81\xC3\xB3" "d\xC5\xBA", out, sizeof out) > 0 &&
            shelfkey_cutter(SHELFKEY_SCHEME_CUTTER, g_tables[0], "Lodz", ascii, sizeof ascii) > 0 &&
            strcmp(out, ascii) == 0,
        "Lodz with its diacritics gives \"%s\", without them \"%s\"", out, ascii);

  /* Statuses; out is empty after each. */
  struct {
    int scheme;
    const char *table;
    const char *heading;
    size_t capacity;
    int status;
  } cases[] = {
      {SHELFKEY_SCHEME_CUTTER, "no-such-table.idx", "Smith", sizeof out, SHELFKEY_TABLE_NOT_FOUND},
      {SHELFKEY_SCHEME_SANBORN, "no-such-table.idx", "Smith", sizeof out, SHELFKEY_TABLE_NOT_FOUND},
      {SHELFKEY_SCHEME_CUTTER, g_tables[0], "Smith", 1, SHELFKEY_BUFFER_TOO_SMALL},
      {SHELFKEY_SCHEME_CUTTER, g_tables[0], "Smith", 0, SHELFKEY_BUFFER_TOO_SMALL},
      {SHELFKEY_SCHEME_CUTTER, g_tables[0], NULL, sizeof out, SHELFKEY_BAD_ARGUMENT},
      {SHELFKEY_SCHEME_CUTTER, NULL, "Smith", sizeof out, SHELFKEY_BAD_ARGUMENT},
      {SHELFKEY_SCHEME_CUTTER, g_tables[0], "Sm\xFFith", sizeof out, SHELFKEY_BAD_ARGUMENT},
      {SHELFKEY_SCHEME_CUTTER, g_tables[0], "Sm\xC3", sizeof out, SHELFKEY_BAD_ARGUMENT},
      {-1, g_tables[0], "Smith", sizeof out, SHELFKEY_UNKNOWN_SCHEME},
      {3, g_tables[0], "Smith", sizeof out, SHELFKEY_UNKNOWN_SCHEME},
      {SHELFKEY_SCHEME_LC, NULL, "--", sizeof out, SHELFKEY_NOTHING_TO_FILE},
      {SHELFKEY_SCHEME_LC, NULL, "Sadron", 4, SHELFKEY_BUFFER_TOO_SMALL},
      {SHELFKEY_SCHEME_LC, NULL, "Sa\xFF", sizeof out, SHELFKEY_BAD_ARGUMENT},
      {7, g_tables[0], "Smith", sizeof out, SHELFKEY_UNKNOWN_SCHEME},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    strcpy(out, "junk");
    const int n = shelfkey_cutter(cases[i].scheme, cases[i].table, cases[i].heading, out, cases[i].capacity);
    CHECK(n == cases[i].status, "case %zu: status %d (%s), expected %d", i, n, shelfkey_status_text(n),
          cases[i].status);
    CHECK(cases[i].capacity == 0 ? strcmp(out, "junk") == 0 : out[0] == '\0', "case %zu: out holds \"%s\"", i, out);
  }
  CHECK(shelfkey_cutter(SHELFKEY_SCHEME_CUTTER, g_tables[0], "Smith", NULL, 0) == SHELFKEY_BAD_ARGUMENT,
        "a null output buffer");

  /* The LC table: no table file (NULL or anything else), the full stop, UTF-8. */
  struct {
    const char *heading;
    const char *cutter;
  } lc[] = {{"Sadron", ".S23"}, {"Schreiber", ".S37"}, {"O\xE2\x80\x99" "Brien", ".O27"},
            {"\xC3\x98stergaard", ".O88"}, {"1984", ".A15"}, {"McDonald", ".M33"}};
  for (size_t i = 0; i < sizeof lc / sizeof lc[0]; ++i) {
    const int n = shelfkey_cutter(SHELFKEY_SCHEME_LC, i % 2 ? "ignored.idx" : NULL, lc[i].heading, out, sizeof out);
    CHECK(n == (int)strlen(lc[i].cutter) && strcmp(out, lc[i].cutter) == 0, "LC, \"%s\": %d \"%s\", expected %s",
          lc[i].heading, n, out, lc[i].cutter);
  }

  /* A number that just fits, and one byte less. */
  const int full = shelfkey_cutter(SHELFKEY_SCHEME_CUTTER, g_tables[0], "Smith", out, sizeof out);
  CHECK(full > 0, "Smith: %d", full);
  char exact[SHELFKEY_CUTTER_CAPACITY];
  CHECK(shelfkey_cutter(SHELFKEY_SCHEME_CUTTER, g_tables[0], "Smith", exact, (size_t)full + 1) == full &&
            strcmp(exact, out) == 0,
        "a buffer of the number's size");
  CHECK(shelfkey_cutter(SHELFKEY_SCHEME_CUTTER, g_tables[0], "Smith", exact, (size_t)full) == SHELFKEY_BUFFER_TOO_SMALL,
        "a buffer one byte short");

  /* A damaged table. */
  char damaged[512];
  snprintf(damaged, sizeof damaged, "%s/damaged.idx", argv[2]);
  FILE *f = fopen(damaged, "wb");
  CHECK(f != NULL, "cannot write %s", damaged);
  if (f != NULL) {
    fwrite("\x10\0\0\0\0\0\0\0", 1, 8, f);
    fclose(f);
    CHECK(shelfkey_cutter(SHELFKEY_SCHEME_SANBORN, damaged, "Smith", out, sizeof out) == SHELFKEY_TABLE_DAMAGED,
          "a damaged table");
    remove(damaged);
  }

  /* Several threads at once, each against the classic pair's answers. */
  enum { kThreads = 8 };
  pthread_t threads[kThreads];
  int mismatches[kThreads] = {0};
  for (int t = 0; t < kThreads; ++t) pthread_create(&threads[t], NULL, Worker, &mismatches[t]);
  for (int t = 0; t < kThreads; ++t) {
    pthread_join(threads[t], NULL);
    CHECK(mismatches[t] == 0, "thread %d: %d answers differ", t, mismatches[t]);
  }

  if (g_failures > 0) return 1;
  printf("the new API gives the classic pair's numbers, its statuses, and the same answers on %d threads\n",
         kThreads);
  return 0;
}
