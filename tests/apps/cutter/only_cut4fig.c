/* A stand-in engine library that exports only one of the two entry points. */
#include <string.h>

#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

EXPORTED int GetCut4FigVB(const char *indexFile, const char *heading, char *result) {
  (void)indexFile;
  (void)heading;
  strcpy(result, "partial");
  return 7;
}
