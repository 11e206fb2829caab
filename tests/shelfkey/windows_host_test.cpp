// A Windows host program: loads Shelfkey.DLL by its bare name, looks up both
// entry points by name, and calls them through cdecl function pointers with
// buffers of exactly the guaranteed sizes followed by guard bytes, with a
// table index file in the current directory and without one; and the new
// API, found by name, from several threads at once.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "example_index.h"
#include "shelfkey.h"

namespace {

typedef int(__cdecl* EntryPoint)(const char*, const char*, char*);
constexpr unsigned char kGuard = 0xA5;
int g_failures = 0;

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what.c_str());
    ++g_failures;
  }
}

void Expect(EntryPoint fn, std::size_t size, const char* file, const char* heading, const char* expected) {
  unsigned char buffer[64];
  std::memset(buffer, kGuard, sizeof buffer);
  const int n = fn(file, heading, reinterpret_cast<char*>(buffer));
  const std::string got(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), size));
  Check(got == expected, std::string(heading) + ": \"" + got + "\", expected \"" + expected + "\"");
  Check(n == static_cast<int>(std::strlen(expected)), std::string(heading) + ": returned " + std::to_string(n));
  for (std::size_t i = size; i < sizeof buffer; ++i) {
    Check(buffer[i] == kGuard, std::string(heading) + ": written past " + std::to_string(size) + " bytes");
  }
}

// Alternates two headings and counts the answers that are not theirs.
struct Work {
  ShelfkeyCutterFunction cutter = nullptr;
  int wrong = 0;
};

DWORD WINAPI Worker(void* arg) {
  Work& w = *static_cast<Work*>(arg);
  char number[SHELFKEY_CUTTER_CAPACITY];
  for (int i = 0; i < 500; ++i) {
    const bool scott = i % 2 == 0;
    w.cutter(SHELFKEY_SCHEME_CUTTER, "CUT4FIG.IDX", scott ? "Scott" : "Baker", number, sizeof number);
    if (std::strcmp(number, scott ? "Sco355" : "B167") != 0) ++w.wrong;
  }
  return 0;
}

}  // namespace

int main() {
  HMODULE engine = LoadLibraryA("Shelfkey.DLL");
  if (engine == nullptr) {
    std::printf("FAILED: LoadLibraryA(\"Shelfkey.DLL\") gave error %lu\n", GetLastError());
    return 1;
  }
  FARPROC cutProc = GetProcAddress(engine, "GetCut4FigVB");
  FARPROC csProc = GetProcAddress(engine, "GetCs4FigVB");
  Check(cutProc != nullptr && csProc != nullptr, "both entry points found by name");
  Check(GetProcAddress(engine, "_GetCut4FigVB") == nullptr, "no decorated name");
  if (cutProc == nullptr || csProc == nullptr) return 1;
  EntryPoint cut, cs;
  std::memcpy(&cut, &cutProc, sizeof cut);
  std::memcpy(&cs, &csProc, sizeof cs);

  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string dir = std::string(temp) + "shelfkey-host-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);
  Check(SetCurrentDirectoryA(dir.c_str()) != 0, "change to " + dir);

  // No table index file yet.
  Expect(cut, 26, "CUT4FIG.IDX", "Baker", "$$$CUT4FIG File Not Found");
  Expect(cs, 25, "CS4FIG.IDX", "Baker", "$$$CS4FIG File Not Found");

  for (const char* name : {"CUT4FIG.IDX", "CS4FIG.IDX"}) {
    std::FILE* f = std::fopen(name, "wb");
    std::fwrite(shelfkey::testing::kExampleIndex.data(), 1, shelfkey::testing::kExampleIndex.size(), f);
    std::fclose(f);
  }
  Expect(cut, 26, "CUT4FIG.IDX", "Adams, John", "Ad111");
  Expect(cut, 26, "CUT4FIG.IDX", "Scott", "Sco355");
  Expect(cut, 26, "CUT4FIG.IDX", "Baker", "B167");
  Expect(cs, 25, "CS4FIG.IDX", "Scott", "S355");
  Expect(cs, 25, "CS4FIG.IDX", "Barnett", "B261");

  // The new API: the same numbers, UTF-8 headings, statuses; several threads.
  FARPROC cutterProc = GetProcAddress(engine, "shelfkey_cutter");
  FARPROC versionProc = GetProcAddress(engine, "shelfkey_version");
  Check(cutterProc != nullptr && versionProc != nullptr, "the new API found by name");
  if (cutterProc != nullptr && versionProc != nullptr) {
    ShelfkeyCutterFunction cutter;
    ShelfkeyVersionFunction version;
    std::memcpy(&cutter, &cutterProc, sizeof cutter);
    std::memcpy(&version, &versionProc, sizeof version);
    Check(std::strcmp(version(), SHELFKEY_EXPECTED_VERSION) == 0, std::string("version ") + version());
    char out[SHELFKEY_CUTTER_CAPACITY];
    Check(cutter(SHELFKEY_SCHEME_CUTTER, "CUT4FIG.IDX", "Scott", out, sizeof out) == 6 &&
              std::strcmp(out, "Sco355") == 0,
          "shelfkey_cutter: Scott");
    Check(cutter(SHELFKEY_SCHEME_SANBORN, "CS4FIG.IDX", "B\xC3\xA4rnes", out, sizeof out) == 4 &&
              std::strcmp(out, "B261") == 0,
          "shelfkey_cutter: Barnes with an umlaut");
    Check(cutter(SHELFKEY_SCHEME_CUTTER, "NONE.IDX", "Scott", out, sizeof out) == SHELFKEY_TABLE_NOT_FOUND,
          "shelfkey_cutter: no table");
    Check(cutter(SHELFKEY_SCHEME_CUTTER, "CUT4FIG.IDX", "Scott", out, 3) == SHELFKEY_BUFFER_TOO_SMALL && out[0] == 0,
          "shelfkey_cutter: a small buffer");
    Work work[4];
    HANDLE threads[4];
    for (int t = 0; t < 4; ++t) {
      work[t].cutter = cutter;
      threads[t] = CreateThread(nullptr, 0, Worker, &work[t], 0, nullptr);
    }
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (int t = 0; t < 4; ++t) {
      CloseHandle(threads[t]);
      Check(work[t].wrong == 0, "thread " + std::to_string(t) + ": " + std::to_string(work[t].wrong) + " wrong");
    }
  }

  std::FILE* f = std::fopen("CUT4FIG.IDX", "wb");
  std::fwrite("\x10\0\0\0", 1, 4, f);
  std::fclose(f);
  Expect(cut, 26, "CUT4FIG.IDX", "Baker", "$$$CUT4FIG File Damaged");

  FreeLibrary(engine);
  SetCurrentDirectoryA(temp);
  DeleteFileA((dir + "\\CUT4FIG.IDX").c_str());
  DeleteFileA((dir + "\\CS4FIG.IDX").c_str());
  RemoveDirectoryA(dir.c_str());
  std::printf("%d failed\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
