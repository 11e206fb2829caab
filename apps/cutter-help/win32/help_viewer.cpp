// CutterHelp.exe: the user guide in a window of its own, opened at a topic:
//   CutterHelp HELPFILE [--context NUMBER]
// The guide fills a read-only rich edit control; nothing beyond Windows
// itself is needed. A viewer that is already open takes the request and
// comes to the front, so there is only ever one. Esc or Ctrl+W closes it.
#include <windows.h>
#include <richedit.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/exit_status.h"
#include "base/wide.h"
#include "guide_rtf.h"

namespace {

using shelfkey::Narrow;
using shelfkey::Widen;

constexpr wchar_t kClassName[] = L"CutterHelpViewer";
constexpr int kEditId = 100;
constexpr ULONG_PTR kShowRequest = 0x43480001;  // WM_COPYDATA: "file\ncontext"

struct Viewer {
  HWND window = nullptr;
  HWND edit = nullptr;
};
Viewer g_viewer;

bool ReadFile(const std::wstring& path, std::string& text) {
  std::ifstream in(std::filesystem::path(path), std::ios::binary);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Fills the control with the guide and shows the topic; false when the file
// cannot be read.
bool Show(const std::wstring& path, unsigned context) {
  std::string html;
  if (!ReadFile(path, html)) {
    const std::wstring text = L"The help file " + path +
                              L" cannot be opened.\n\nReinstalling Cutter puts it back in place.";
    MessageBoxW(g_viewer.window, text.c_str(), L"Cutter Help", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  const cutter::win32::Guide guide = cutter::win32::GuideToRtf(html);
  SETTEXTEX set{ST_DEFAULT, CP_ACP};
  SendMessageW(g_viewer.edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set),
               reinterpret_cast<LPARAM>(guide.rtf.c_str()));
  SetWindowTextW(g_viewer.window, Widen(guide.title.empty() ? "Cutter Help" : guide.title).c_str());
  long at = 0;
  char anchor[32];
  std::snprintf(anchor, sizeof anchor, "context-0x%x", context);
  if (auto it = guide.anchors.find(anchor); it != guide.anchors.end()) at = it->second;
  // The topic's first line at the top of the window.
  SendMessageW(g_viewer.edit, EM_SETSEL, static_cast<WPARAM>(at), static_cast<LPARAM>(at));
  const LRESULT line = SendMessageW(g_viewer.edit, EM_LINEFROMCHAR, static_cast<WPARAM>(at), 0);
  const LRESULT first = SendMessageW(g_viewer.edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(g_viewer.edit, EM_LINESCROLL, 0, line - first);
  return true;
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      g_viewer.edit = CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY |
                                          ES_AUTOVSCROLL,
                                      0, 0, 0, 0, hwnd, reinterpret_cast<HMENU>(kEditId), nullptr, nullptr);
      if (g_viewer.edit == nullptr) return -1;
      SendMessageW(g_viewer.edit, EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(GetSysColor(COLOR_WINDOW)));
      return 0;
    }
    case WM_SIZE: {
      MoveWindow(g_viewer.edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      // A margin around the text, in proportion to the display's scale.
      HDC dc = GetDC(hwnd);
      const int margin = MulDiv(12, GetDeviceCaps(dc, LOGPIXELSX), 96);
      ReleaseDC(hwnd, dc);
      RECT text{margin, margin / 2, LOWORD(lParam) - margin - GetSystemMetrics(SM_CXVSCROLL), HIWORD(lParam) - margin / 2};
      SendMessageW(g_viewer.edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&text));
      InvalidateRect(g_viewer.edit, nullptr, TRUE);
      return 0;
    }
    case WM_SETFOCUS:
      SetFocus(g_viewer.edit);
      return 0;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (data == nullptr || data->dwData != kShowRequest) return FALSE;
      const std::wstring request(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
      const std::size_t split = request.find(L'\n');
      if (split == std::wstring::npos) return FALSE;
      Show(request.substr(0, split), static_cast<unsigned>(std::wcstoul(request.c_str() + split + 1, nullptr, 0)));
      if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
      SetForegroundWindow(hwnd);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Hands the request to a viewer that is already open; true when one took it.
bool ForwardToOpenViewer(const std::wstring& path, unsigned context) {
  HWND open = FindWindowW(kClassName, nullptr);
  if (open == nullptr) return false;
  const std::wstring request = path + L"\n" + std::to_wstring(context);
  COPYDATASTRUCT data{kShowRequest, static_cast<DWORD>((request.size() + 1) * sizeof(wchar_t)),
                      const_cast<wchar_t*>(request.c_str())};
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(open, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000,
                             &answer) != 0 &&
         answer == TRUE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 2) {
    MessageBoxW(nullptr, L"Usage: CutterHelp HELPFILE [--context NUMBER]", L"Cutter Help", MB_OK | MB_ICONEXCLAMATION);
    return shelfkey::kExitUsage;
  }
  const std::wstring path = argv[1];
  unsigned context = 0;
  for (int i = 2; i + 1 < argc; ++i) {
    if (std::wcscmp(argv[i], L"--context") == 0) context = static_cast<unsigned>(std::wcstoul(argv[i + 1], nullptr, 0));
  }
  LocalFree(argv);
  if (ForwardToOpenViewer(path, context)) return shelfkey::kExitOk;

  if (LoadLibraryW(L"Msftedit.dll") == nullptr) {
    MessageBoxW(nullptr, L"The rich edit control (Msftedit.dll) is missing.", L"Cutter Help", MB_OK | MB_ICONEXCLAMATION);
    return shelfkey::kExitUnavailable;
  }
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = WindowProcedure;
  cls.hInstance = instance;
  cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(128));
  cls.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(128), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  cls.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  cls.lpszClassName = kClassName;
  RegisterClassExW(&cls);
  g_viewer.window = CreateWindowExW(0, kClassName, L"Cutter Help", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                    640, 560, nullptr, nullptr, instance, nullptr);
  if (g_viewer.window == nullptr) return shelfkey::kExitSoftware;
  if (!Show(path, context)) {
    DestroyWindow(g_viewer.window);
    return shelfkey::kExitNoInput;
  }
  ShowWindow(g_viewer.window, show);
  UpdateWindow(g_viewer.window);

  // Esc and Ctrl+W close the viewer.
  ACCEL keys[] = {{FVIRTKEY, VK_ESCAPE, IDCANCEL}, {FVIRTKEY | FCONTROL, 'W', IDCANCEL}};
  HACCEL table = CreateAcceleratorTableW(keys, 2);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && TranslateAcceleratorW(g_viewer.window, table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DestroyAcceleratorTable(table);
  return shelfkey::kExitOk;
}
