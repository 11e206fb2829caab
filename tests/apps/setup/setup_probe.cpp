// Looks at what the setup program installed, as Windows sees it:
//   setup_probe shortcut LINK
//     prints the shortcut's target and working folder (IShellLink)
//   setup_probe cutter PROGRAM FOLDER HEADING
//     starts the installed program in FOLDER, types HEADING into its text
//     field, and compares the number shown with what the installed engine
//     beside PROGRAM gives for FOLDER's CUT4FIG.IDX; then closes it.
// Exits 0 when all is as it should be.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

#include "shelfkey.h"

namespace {

int Shortcut(const wchar_t* path) {
  CoInitialize(nullptr);
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    std::printf("no IShellLink\n");
    return 1;
  }
  IPersistFile* file = nullptr;
  link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (file == nullptr || FAILED(file->Load(path, STGM_READ))) {
    std::printf("cannot load %ls\n", path);
    return 1;
  }
  wchar_t target[MAX_PATH] = L"", folder[MAX_PATH] = L"";
  link->GetPath(target, MAX_PATH, nullptr, 0);
  link->GetWorkingDirectory(folder, MAX_PATH);
  std::printf("target=%ls\nworkdir=%ls\n", target, folder);
  file->Release();
  link->Release();
  CoUninitialize();
  return 0;
}

struct Search {
  DWORD process;
  HWND dialog = nullptr;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto* s = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == s->process && GetDlgItem(window, 1002) != nullptr) {
    s->dialog = window;
    return FALSE;
  }
  return TRUE;
}

std::wstring Text(HWND window) {
  wchar_t text[256] = L"";
  DWORD_PTR n = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &n);
  return std::wstring(text, n);
}

int Cutter(const std::wstring& program, const std::wstring& folder, const std::wstring& heading) {
  std::wstring command = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process)) {
    std::printf("cannot start %ls (%lu)\n", program.c_str(), GetLastError());
    return 1;
  }
  Search search{process.dwProcessId};
  for (int i = 0; i < 300 && search.dialog == nullptr; ++i) {
    Sleep(50);
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
  }
  int status = 1;
  if (search.dialog == nullptr) {
    std::printf("no dialog from %ls\n", program.c_str());
  } else {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(GetDlgItem(search.dialog, 1002), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(heading.c_str()),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
    const std::wstring shown = Text(GetDlgItem(search.dialog, 1003));
    // The installed engine, beside the program, on the folder's table.
    const std::wstring engineFile = program.substr(0, program.find_last_of(L'\\') + 1) + L"Shelfkey.DLL";
    char expected[32] = "";
    if (HMODULE engine = LoadLibraryW(engineFile.c_str())) {
      auto fn = reinterpret_cast<ShelfkeyEntryPoint>(reinterpret_cast<void*>(GetProcAddress(engine, "GetCut4FigVB")));
      char table[MAX_PATH * 3], text[256];
      WideCharToMultiByte(CP_ACP, 0, (folder + L"\\CUT4FIG.IDX").c_str(), -1, table, sizeof table, nullptr, nullptr);
      WideCharToMultiByte(CP_ACP, 0, heading.c_str(), -1, text, sizeof text, nullptr, nullptr);
      if (fn != nullptr) fn(table, text, expected);
    }
    std::printf("shown=%ls engine=%s\n", shown.c_str(), expected);
    const std::wstring want(expected, expected + std::string(expected).size());
    status = !shown.empty() && shown == want && shown.rfind(L"$$$", 0) != 0 ? 0 : 1;
    PostMessageW(search.dialog, WM_COMMAND, IDCANCEL, 0);
  }
  if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(process.hProcess, 1);
    std::printf("the program did not close\n");
    status = 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"shortcut") return Shortcut(argv[2]);
  if (argc == 5 && std::wstring(argv[1]) == L"cutter") return Cutter(argv[2], argv[3], argv[4]);
  std::printf("usage: setup_probe shortcut LINK | cutter PROGRAM FOLDER HEADING\n");
  return 64;
}
