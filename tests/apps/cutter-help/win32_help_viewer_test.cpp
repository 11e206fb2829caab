// CutterHelp.exe as the program starts it: the guide at its topic, one
// viewer for every request, Esc to close, and a clear message for a help
// file that is missing.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Beside(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path).parent_path() / name;
}

template <class Done>
bool WaitFor(Done done, int milliseconds = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(20);
  }
  return true;
}

std::wstring Text(HWND window, UINT limit = 1 << 20) {
  std::wstring text(limit, L'\0');
  DWORD_PTR n = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, limit, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &n);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

class Viewer {
 public:
  explicit Viewer(const std::wstring& arguments) {
    std::wstring command = L"\"" + Beside(L"CutterHelp.exe").wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &process_) != 0;
  }
  ~Viewer() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  bool Started() const { return started_; }
  // The exit status once the process has ended, or -1 while it runs.
  long Ended(int milliseconds) {
    if (WaitForSingleObject(process_.hProcess, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<long>(code);
  }
  DWORD Id() const { return process_.dwProcessId; }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_{};
};

HWND ViewerWindow() { return FindWindowW(L"CutterHelpViewer", nullptr); }

struct Found {
  DWORD process;
  HWND window = nullptr;
};

BOOL CALLBACK FindMessageBox(HWND window, LPARAM data) {
  auto* f = reinterpret_cast<Found*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t cls[32] = L"";
  GetClassNameW(window, cls, 32);
  if (owner == f->process && std::wstring(cls) == L"#32770") {
    f->window = window;
    return FALSE;
  }
  return TRUE;
}

// A message box of the given process.
HWND MessageBoxOf(DWORD process) {
  Found found{process};
  EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

TEST(HelpViewer, ShowsTheGuideAtItsTopicAndStaysOne) {
  const std::wstring guide = L"\"" + Beside(L"help\\Cutter.hlp").wstring() + L"\" --context 0x20067";
  Viewer viewer(guide);
  ASSERT_TRUE(viewer.Started());
  ASSERT_TRUE(WaitFor([] { return ViewerWindow() != nullptr && IsWindowVisible(ViewerWindow()); }));
  HWND window = ViewerWindow();
  EXPECT_EQ(Text(window, 64), L"Cutter Help");
  HWND edit = FindWindowExW(window, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  const std::wstring text = Text(edit);
  EXPECT_EQ(text.rfind(L"Cutter", 0), 0u) << "the topic's heading first";
  EXPECT_NE(text.find(L"What a Cutter number is"), std::wstring::npos);
  EXPECT_EQ(text.find(L"<"), std::wstring::npos) << "no markup shows";
  DWORD_PTR first = 99;
  SendMessageTimeoutW(edit, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 5000, &first);
  EXPECT_EQ(first, 0u);

  // A second request goes to the open viewer, and the second process ends.
  Viewer again(guide);
  ASSERT_TRUE(again.Started());
  EXPECT_EQ(again.Ended(10000), 0);
  EXPECT_EQ(ViewerWindow(), window);
  EXPECT_EQ(viewer.Ended(0), -1);

  // Esc closes it.
  PostMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(edit, WM_KEYUP, VK_ESCAPE, 0);
  EXPECT_EQ(viewer.Ended(10000), 0);
}

TEST(HelpViewer, AMissingHelpFileIsReported) {
  Viewer viewer(L"\"C:\\no\\such\\help\\Cutter.hlp\" --context 0x20067");
  ASSERT_TRUE(viewer.Started());
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = MessageBoxOf(viewer.Id())) != nullptr; }));
  EXPECT_EQ(Text(box, 64), L"Cutter Help");
  HWND label = GetDlgItem(box, 0xFFFF);  // the message box's text
  EXPECT_NE(Text(label).find(L"C:\\no\\such\\help\\Cutter.hlp cannot be opened"), std::wstring::npos)
      << std::string(Text(label).begin(), Text(label).end());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(viewer.Ended(10000), 66);
}

}  // namespace
