// The Windows program's real dialog, made from the real resources (linked
// into this test program), driven with window messages and SendInput, with
// the real Shelfkey.DLL loaded by its bare name. The dialog runs modally on
// a thread of its own, as in the program; the tests drive it from the main
// thread and read back what a user would see.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CutterApp.h"
#include "dialog_window.h"
#include "example_index.h"
#include "platform/win32/win32_platform.h"
#include "res/dialog_template.h"
#include "res/resource.h"
#include "shelf/shelf_service.h"
#include "shelfkey.h"
#include "temp_dir.h"

namespace cutter {
namespace {

namespace fs = std::filesystem;
using platform::Narrow;
using platform::Widen;
using shelfkey::testing::TempDir;

class RecordingMessages : public platform::MessageBoxes {
 public:
  void Show(const std::string& text, const std::string& caption) override {
    shown.push_back(text);
    captions.push_back(caption);
  }
  std::vector<std::string> shown, captions;
};

fs::path ThisProgram() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(path);
}

bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(10);
  }
  return true;
}

std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring Clipboard() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SetClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(data);
  SetClipboardData(CF_UNICODETEXT, data);
  CloseClipboard();
}

// Keys as the keyboard sends them, through the system's input queue.
void SendKeys(std::initializer_list<WORD> keys, bool up = true) {
  std::vector<INPUT> inputs;
  for (WORD key : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    inputs.push_back(in);
  }
  if (up) {
    for (auto it = keys.end(); it != keys.begin();) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = *--it;
      in.ki.dwFlags = KEYEVENTF_KEYUP;
      inputs.push_back(in);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(const std::wstring& text) {
  std::vector<INPUT> inputs;
  for (wchar_t c : text) {
    for (DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wScan = c;
      in.ki.dwFlags = flags;
      inputs.push_back(in);
    }
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The program's seam with the real Windows parts, except where a test
// records what the program shows.
struct Seam {
  explicit Seam(const fs::path& appData, const fs::path& legacy, const std::wstring& viewer)
      : resources(GetModuleHandleW(nullptr)), profiles(appData.wstring(), legacy.wstring()), help(viewer) {}
  platform::Win32ProgramFile program;
  platform::Win32Resources resources;
  platform::Win32ProfileStore profiles;
  RecordingMessages messages;
  platform::Win32HelpViewer help;
  platform::Win32Libraries libraries;
  platform::Platform Get() { return {program, resources, profiles, messages, help, libraries}; }
};

// The program's run: application, modal dialog, on its own thread, with the
// shelf lists answered as the program has them answered.
class ProgramRun {
 public:
  explicit ProgramRun(platform::Platform seam) : seam_(seam) {
    thread_ = std::thread([this] {
      win32::UiThreadPoster poster;
      shelf::ShelfService shelves([&poster](std::function<void()> work) { poster.Post(std::move(work)); });
      seam_.shelves = &shelves;
      CCutterApp app(seam_);
      app.InitApplication();
      win32::DialogHost host(GetModuleHandleW(nullptr), &ProgramRun::Created, this);
      result_ = RunModal(app, host);
      finished_ = true;
    });
    EXPECT_TRUE(WaitFor([this] { return hwnd_ != nullptr && IsWindowVisible(hwnd_); })) << "no dialog";
  }
  ~ProgramRun() {
    if (!finished_ && hwnd_ != nullptr) PostMessageW(hwnd_, WM_COMMAND, IDCANCEL, 0);
    thread_.join();
  }

  HWND Dialog() const { return hwnd_; }
  HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
  std::wstring TextOf(int id) const { return Text(Item(id)); }
  // The neighbours' list as shown: each row's columns, and the selected row.
  std::vector<std::vector<std::wstring>> Rows() const {
    std::vector<std::vector<std::wstring>> rows;
    HWND list = Item(IDC_NEIGHBOURS);
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::vector<std::wstring> row;
      for (int column = 0; column < 4; ++column) {
        wchar_t buffer[256] = L"";
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = 256;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        row.emplace_back(buffer);
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  int SelectedRow() const {
    return static_cast<int>(SendMessageW(Item(IDC_NEIGHBOURS), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  }
  std::wstring Heading() const { return Text(Item(IDC_TEXT)); }
  std::wstring Number() const { return Text(Item(IDC_CUTTER)); }
  void Click(int id) { SendMessageW(Item(id), BM_CLICK, 0, 0); }
  // Waits for the modal run to end and gives its result.
  int Result() {
    EXPECT_TRUE(WaitFor([this] { return finished_.load(); })) << "the dialog did not close";
    return result_;
  }
  // Puts the dialog in front with the keyboard focus in a control.
  void Focus(int id) {
    SetForegroundWindow(hwnd_);
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
    WaitFor([this, id] { return GetForegroundWindow() == hwnd_; }, 2000);
  }

 private:
  static void Created(HWND hwnd, void* self) { static_cast<ProgramRun*>(self)->hwnd_ = hwnd; }
  // The application's own start (the help path, then the modal run), with
  // the modal result kept.
  static int RunModal(CCutterApp& app, win32::DialogHost& host) {
    struct ResultHost : platform::DialogHost {
      win32::DialogHost& inner;
      int result = 0;
      explicit ResultHost(win32::DialogHost& h) : inner(h) {}
      int DoModal(CCutterDlg& dialog) override { return result = inner.DoModal(dialog); }
    } resultHost(host);
    app.InitInstance(resultHost);
    return resultHost.result;
  }

  platform::Platform seam_;
  std::thread thread_;
  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<bool> finished_{false};
  int result_ = 0;
};

// A working folder with the tables, and folders for the settings.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"CUT4FIG.IDX", "CS4FIG.IDX"}) tables_.Write(name, shelfkey::testing::kExampleIndex);
    fs::create_directories(appData());
    fs::create_directories(legacy());
    previous_ = fs::current_path();
    fs::current_path(tables_.path());
  }
  void TearDown() override { fs::current_path(previous_); }
  fs::path appData() const { return settings_.path() / "AppData" / "Cutter"; }
  fs::path legacy() const { return settings_.path() / "Windows"; }

  // What the engine gives for a heading with the tables in the working folder.
  static std::wstring EngineNumber(bool sanborn, const char* heading) {
    HMODULE engine = LoadLibraryA("Shelfkey.DLL");
    EXPECT_NE(engine, nullptr);
    auto fn = reinterpret_cast<ShelfkeyEntryPoint>(
        reinterpret_cast<void*>(GetProcAddress(engine, sanborn ? "GetCs4FigVB" : "GetCut4FigVB")));
    char result[32] = "";
    fn(sanborn ? "CS4FIG.IDX" : "CUT4FIG.IDX", heading, result);
    FreeLibrary(engine);
    return Widen(result);
  }

  TempDir tables_, settings_;
  fs::path previous_;
  Seam seam_{appData(), legacy(), L"C:\\no\\such\\CutterHelp.exe"};
};

TEST_F(DialogTest, CaptionLayoutAndTabOrderFromTheResources) {
  ProgramRun run(seam_.Get());
  EXPECT_EQ(Narrow(Text(run.Dialog())), "Merex Tolan Cutter Program v" CUTTER_VERSION);
  EXPECT_TRUE(seam_.messages.shown.empty());

  // Every control of the template, where the template puts it: positions and
  // sizes in dialog units, each mapped on its own as the dialog manager does.
  RECT units{0, 0, 4, 8};
  MapDialogRect(run.Dialog(), &units);
  auto across = [&](int v) { return MulDiv(v, units.right, 4); };
  auto down = [&](int v) { return MulDiv(v, units.bottom, 8); };
  std::vector<HWND> tabStops;
  for (int i = 0; i < kCutterDialog.controlCount; ++i) {
    const ControlTemplate& c = kCutterDialog.controls[i];
    if (c.id == 0) continue;
    HWND item = run.Item(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    RECT actual;
    GetWindowRect(item, &actual);
    MapWindowPoints(nullptr, run.Dialog(), reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, across(c.x)) << c.id;
    EXPECT_EQ(actual.top, down(c.y)) << c.id;
    EXPECT_EQ(actual.right - actual.left, across(c.width)) << c.id;
    EXPECT_EQ(actual.bottom - actual.top, down(c.height)) << c.id;
    EXPECT_EQ(Narrow(Text(item)), c.caption) << c.id;
    EXPECT_EQ(IsWindowVisible(item) != FALSE, !c.panel) << c.id << ": only the shelf-list panel starts hidden";
    if (c.tabStop && !c.panel) tabStops.push_back(item);
  }
  // Tab visits the controls in template order (one radio button of the group).
  std::vector<HWND> visited = {GetNextDlgTabItem(run.Dialog(), nullptr, FALSE)};
  for (HWND next; (next = GetNextDlgTabItem(run.Dialog(), visited.back(), FALSE)) != visited.front();) {
    visited.push_back(next);
    if (visited.size() > 20) break;
  }
  std::vector<HWND> expectedOrder;
  for (HWND h : tabStops) {
    if (h != run.Item(IDC_TYPE_CS4FIG) && h != run.Item(IDC_TYPE_LC)) expectedOrder.push_back(h);
  }
  EXPECT_EQ(visited, expectedOrder);
  EXPECT_EQ(IsDlgButtonChecked(run.Dialog(), IDC_TYPE_CUT4FIG), BST_CHECKED);
  // The keyboard focus starts in the text field.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(run.Dialog(), nullptr), &gui));
  EXPECT_EQ(gui.hwndFocus, run.Item(IDC_TEXT));

  // Centred on the screen's work area.
  RECT window, area;
  GetWindowRect(run.Dialog(), &window);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_NEAR((window.left + window.right) / 2, (area.left + area.right) / 2, 1);
  EXPECT_NEAR((window.top + window.bottom) / 2, (area.top + area.bottom) / 2, 1);
  // The program's icon, big and small.
  EXPECT_NE(SendMessageW(run.Dialog(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(SendMessageW(run.Dialog(), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(DialogTest, TypingGivesTheEnginesNumber) {
  ProgramRun run(seam_.Get());
  run.Focus(IDC_TEXT);
  TypeText(L"Scott");
  ASSERT_TRUE(WaitFor([&] { return run.Heading() == L"Scott"; }, 5000)) << Narrow(run.Heading());
  EXPECT_EQ(run.Number(), EngineNumber(false, "Scott"));
  EXPECT_EQ(run.Number(), L"Sco355");
  run.Click(IDC_TYPE_CS4FIG);
  EXPECT_EQ(run.Number(), EngineNumber(true, "Scott"));
  // Non-Latin-1 letters reach the engine through the same conversion as on Linux.
  SetWindowTextW(run.Item(IDC_TEXT), L"\u0141\u00F3d\u017A");
  EXPECT_EQ(run.Number(), EngineNumber(true, "LODZ"));
  SetWindowTextW(run.Item(IDC_TEXT), L"O\u2019Brien");
  EXPECT_EQ(run.Number(), EngineNumber(true, "OBRIEN"));
}

// The LC table as a person reaches it: Down from the Sanborn button. No
// table file is needed; Copy Cutter copies the number with its full stop.
TEST_F(DialogTest, TheLcTableFromTheKeyboard) {
  ProgramRun run(seam_.Get());
  EXPECT_TRUE(IsWindowEnabled(run.Item(IDC_TYPE_LC)));
  run.Focus(IDC_TEXT);
  TypeText(L"Sadron");
  ASSERT_TRUE(WaitFor([&] { return run.Heading() == L"Sadron"; }, 5000)) << Narrow(run.Heading());
  run.Click(IDC_TYPE_CS4FIG);
  run.Focus(IDC_TYPE_CS4FIG);
  SendKeys({VK_DOWN});
  ASSERT_TRUE(WaitFor([&] { return IsDlgButtonChecked(run.Dialog(), IDC_TYPE_LC) == BST_CHECKED; }, 5000));
  EXPECT_EQ(run.Number(), L".S23");
  SetWindowTextW(run.Item(IDC_TEXT), L"\u0141\u00F3d\u017A");
  EXPECT_EQ(run.Number(), L".L63");
  SetClipboard(L"before");
  run.Click(IDC_COPY_CUTTER);
  EXPECT_EQ(Clipboard(), L".L63");
}

TEST_F(DialogTest, PastedMarkersAreCleanedAndCopyFollowsItsRule) {
  ProgramRun run(seam_.Get());
  // Both kinds of marker: with the delimiter as records show it (U+00DF) and with "$".
  SetClipboard(L"Smith \u00DFb Jones $b Brown");
  run.Click(IDC_PASTE_TEXT);
  EXPECT_EQ(run.Heading(), L"Smith Jones Brown");
  EXPECT_EQ(run.Number(), EngineNumber(false, "Smith Jones Brown"));

  SetClipboard(L"before");
  run.Click(IDC_COPY_CUTTER);  // right after a computation: the whole number
  EXPECT_EQ(Clipboard(), run.Number());
  SendMessageW(run.Item(IDC_CUTTER), EM_SETSEL, 1, 3);
  run.Click(IDC_COPY_CUTTER);
  EXPECT_EQ(Clipboard(), run.Number().substr(1, 2));
  SetClipboard(L"before");
  SendMessageW(run.Item(IDC_CUTTER), EM_SETSEL, 2, 2);
  run.Click(IDC_COPY_CUTTER);
  EXPECT_EQ(Clipboard(), L"before") << "a caret without a selection copies nothing";
}

TEST_F(DialogTest, EnterIsOkAndEscapeIsCancel) {
  {
    ProgramRun run(seam_.Get());
    run.Focus(IDC_TEXT);
    SendKeys({VK_RETURN});
    EXPECT_EQ(run.Result(), IDOK);
  }
  {
    ProgramRun run(seam_.Get());
    run.Focus(IDC_TEXT);
    SendKeys({VK_ESCAPE});
    EXPECT_EQ(run.Result(), IDCANCEL);
  }
}

TEST_F(DialogTest, TheTableTypeIsKeptAndTheOldFileRead) {
  // The settings file is named after the program: here the test program.
  const std::string name = ThisProgram().stem().string() + ".INI";
  // The Windows folder's file of an earlier version is read while there is no new one.
  std::ofstream(legacy() / name) << "[Settings]\r\nType=1\r\n";
  {
    ProgramRun run(seam_.Get());
    EXPECT_EQ(IsDlgButtonChecked(run.Dialog(), IDC_TYPE_CS4FIG), BST_CHECKED);
    run.Click(IDC_TYPE_CUT4FIG);
  }
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Type", 7, (appData() / name).c_str()), 0);
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Type", 7, (legacy() / name).c_str()), 1);
  {
    ProgramRun run(seam_.Get());  // the new file wins
    EXPECT_EQ(IsDlgButtonChecked(run.Dialog(), IDC_TYPE_CUT4FIG), BST_CHECKED);
  }
}

// The shelf-list panel as a person uses it: its button, the class and a shelf
// list typed in, the neighbours in a real list view, Copy Call Number; and
// remembered, a folder name beyond the code page included.
TEST_F(DialogTest, TheShelfListPanel) {
  const fs::path shelf = tables_.path() / L"\u00C5ngstr\u00F6m shelf.txt";
  std::ofstream(shelf) << "QA76.73.R5 2001\tRoe, R\tRust\nQA76.73.S23 1999\tSmith, X\tOmega\n"
                          "QA76.73.T6 2010\tTate, C\tGo\n";
  const std::string name = ThisProgram().stem().string() + ".INI";
  {
    ProgramRun run(seam_.Get());
    RECT before, after;
    GetWindowRect(run.Dialog(), &before);
    EXPECT_EQ(Narrow(run.TextOf(IDC_SHELF_TOGGLE)), "Shelf &List >>");
    run.Click(IDC_SHELF_TOGGLE);
    GetWindowRect(run.Dialog(), &after);
    RECT panel{0, 0, 0, kCutterDialog.heightWithPanel - kCutterDialog.height};
    MapDialogRect(run.Dialog(), &panel);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + panel.bottom);
    EXPECT_TRUE(IsWindowVisible(run.Item(IDC_NEIGHBOURS)));
    EXPECT_EQ(Narrow(run.TextOf(IDC_SHELF_TOGGLE)), "Shelf &List <<");

    run.Click(IDC_TYPE_LC);
    SetWindowTextW(run.Item(IDC_TEXT), L"Sadron");
    EXPECT_EQ(run.TextOf(IDC_CALL_NUMBER), L".S23") << "no class: the table's number alone";
    EXPECT_EQ(Narrow(run.TextOf(IDC_SHELF_STATUS)), "Give the class to see where the number falls on the shelf.");
    SetWindowTextW(run.Item(IDC_SHELF_CLASS), L"QA76.73");
    SetWindowTextW(run.Item(IDC_SHELF_SOURCE), shelf.wstring().c_str());
    ASSERT_TRUE(WaitFor([&] { return run.Rows().size() == 4; })) << Narrow(run.TextOf(IDC_SHELF_STATUS));
    const auto rows = run.Rows();
    EXPECT_EQ(rows[0], (std::vector<std::wstring>{L"", L"QA76.73.R5 2001", L"Roe, R", L"Rust"}));
    EXPECT_EQ(rows[1][0], L"new");
    EXPECT_EQ(rows[1][1], run.TextOf(IDC_CALL_NUMBER));
    EXPECT_EQ(rows[2], (std::vector<std::wstring>{L"taken", L"QA76.73.S23 1999", L"Smith, X", L"Omega"}));
    EXPECT_EQ(run.SelectedRow(), 1) << "the proposal is selected";
    SetClipboard(L"before");
    run.Click(IDC_COPY_CALL);
    EXPECT_EQ(Clipboard(), rows[1][1]);

    // A catalogue where nothing serves: said, with the table's number in the class.
    SetWindowTextW(run.Item(IDC_SHELF_SOURCE), L"z3950://127.0.0.1:9/books");
    ASSERT_TRUE(WaitFor([&] { return run.Rows().empty(); }));
    EXPECT_EQ(run.TextOf(IDC_CALL_NUMBER), L"QA76.73.S23");
    EXPECT_NE(Narrow(run.TextOf(IDC_SHELF_STATUS)).find("127.0.0.1:9 refuses the connection"), std::string::npos)
        << Narrow(run.TextOf(IDC_SHELF_STATUS));
    // An HTTPS catalogue: refused by this build before anything is sent, and said.
    SetWindowTextW(run.Item(IDC_SHELF_SOURCE), L"srus://127.0.0.1:9/books");
    ASSERT_TRUE(WaitFor([&] { return Narrow(run.TextOf(IDC_SHELF_STATUS)).find("srus://") != std::string::npos; }));
    EXPECT_NE(Narrow(run.TextOf(IDC_SHELF_STATUS)).find("does not use srus://"), std::string::npos)
        << Narrow(run.TextOf(IDC_SHELF_STATUS));
    EXPECT_EQ(run.TextOf(IDC_CALL_NUMBER), L"QA76.73.S23");
    SetWindowTextW(run.Item(IDC_SHELF_SOURCE), shelf.wstring().c_str());
  }
  const std::wstring file = (appData() / name).wstring();
  wchar_t stored[512] = L"";
  GetPrivateProfileStringW(L"Settings", L"ShelfList", L"", stored, 512, file.c_str());
  EXPECT_EQ(std::wstring(stored), shelf.wstring()) << "kept whole, letters beyond the code page too";
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"ShelfPanel", 0, file.c_str()), 1);
  EXPECT_EQ(GetPrivateProfileIntW(L"Settings", L"Type", 0, file.c_str()), 2);
  {
    ProgramRun run(seam_.Get());
    EXPECT_TRUE(IsWindowVisible(run.Item(IDC_NEIGHBOURS)));
    EXPECT_EQ(run.TextOf(IDC_SHELF_CLASS), L"QA76.73");
    EXPECT_EQ(run.TextOf(IDC_SHELF_SOURCE), shelf.wstring());
  }
}

TEST_F(DialogTest, HelpStartsTheViewerOrSaysItCannot) {
  {
    ProgramRun run(seam_.Get());
    run.Click(ID_HELP);
    ASSERT_EQ(seam_.messages.shown.size(), 1u);
    EXPECT_EQ(seam_.messages.shown[0], "Failed to launch help.");
    EXPECT_EQ(seam_.messages.captions[0], ThisProgram().stem().string());
  }
  // A stand-in viewer that notes its command line.
  const fs::path probe = ThisProgram().parent_path() / "help_probe.exe";
  const fs::path noted = ThisProgram().parent_path() / "help_probe.txt";
  fs::remove(noted);
  Seam withViewer(appData(), legacy(), probe.wstring());
  {
    ProgramRun run(withViewer.Get());
    run.Focus(IDC_TEXT);
    SendKeys({VK_SHIFT, VK_F1});  // with a modifier F1 does nothing
    SendKeys({VK_CONTROL, VK_F1});
    Sleep(300);
    EXPECT_FALSE(fs::exists(noted));
    SendKeys({VK_F1});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(noted) && fs::file_size(noted) > 0; }));
  }
  std::stringstream text;
  text << std::ifstream(noted).rdbuf();
  fs::remove(noted);
  const std::string expectedHelp = (ThisProgram().parent_path() / "help" / (ThisProgram().stem().string() + ".hlp")).string();
  EXPECT_NE(text.str().find(expectedHelp), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("--context 0x20067"), std::string::npos) << text.str();
  EXPECT_TRUE(withViewer.messages.shown.empty());
}

// The engine binding as the program does it, by the bare name, from a copy of
// this program in a folder of its own: without the DLL, and with a DLL that
// lacks an entry point.
class EngineFolderTest : public DialogTest {
 protected:
  // Runs this test again in a copy of the program in a fresh folder that
  // holds the given file as Shelfkey.DLL (or none); true when it passed.
  static bool PassesInFolderWith(const fs::path& dll) {
    TempDir folder;
    fs::copy_file(ThisProgram(), folder.path() / ThisProgram().filename());
    if (!dll.empty()) fs::copy_file(dll, folder.path() / "Shelfkey.DLL");
    const std::wstring name = Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::wstring command = L"\"" + (folder.path() / ThisProgram().filename()).wstring() +
                           L"\" --gtest_filter=EngineFolderTest." + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      return false;
    }
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0;
  }
};

TEST_F(EngineFolderTest, WithoutTheDllMessage105OnceAndTheDialogOpens) {
  if (fs::exists(ThisProgram().parent_path() / "Shelfkey.DLL")) {
    EXPECT_TRUE(PassesInFolderWith({}));
    return;
  }
  ProgramRun run(seam_.Get());
  ASSERT_EQ(seam_.messages.shown.size(), 1u);
  EXPECT_EQ(seam_.messages.shown[0], "The Shelfkey.DLL failed to load.  The application will not run correctly.  "
                                     "Please reinstall the application.");
  SetWindowTextW(run.Item(IDC_TEXT), L"Scott");
  EXPECT_EQ(run.Number(), L"");
  EXPECT_EQ(seam_.messages.shown.size(), 1u);
}

TEST_F(EngineFolderTest, WithAnEntryPointMissingMessage108Once) {
  const fs::path here = ThisProgram().parent_path();
  if (fs::exists(here / "partial_engine.dll")) {
    EXPECT_TRUE(PassesInFolderWith(here / "partial_engine.dll"));
    return;
  }
  ProgramRun run(seam_.Get());
  ASSERT_EQ(seam_.messages.shown.size(), 1u);
  EXPECT_EQ(seam_.messages.shown[0],
            "The Cutter functions could not be found in the DLL.  The application will not run correctly.");
  SetWindowTextW(run.Item(IDC_TEXT), L"Scott");
  EXPECT_EQ(seam_.messages.shown.size(), 1u);
  // An engine without the newer entry point: the LC button cannot be used.
  EXPECT_FALSE(IsWindowEnabled(run.Item(IDC_TYPE_LC)));
}

}  // namespace
}  // namespace cutter
