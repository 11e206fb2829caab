// The main dialog as a Win32 dialog box made from template 103: the window
// side of CCutterDlg. The dialog procedure forwards each command to the
// dialog's logic, which routes it; the view carries the logic's calls to the
// real controls.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CutterApp.h"
#include "CutterDlg.h"
#include "platform/dialog_host.h"
#include "platform/platform.h"

namespace cutter::win32 {

class DialogWindow : public platform::DialogView {
 public:
  explicit DialogWindow(CCutterDlg& dlg) : dlg_(dlg) {}
  ~DialogWindow() override;

  // The dialog procedure of template 103; its creation parameter is the
  // DialogWindow.
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND Handle() const { return hwnd_; }

  bool HasControl(int id) const override;
  std::string GetText(int id) const override;
  void SetText(int id, const std::string& text) override;
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  std::pair<int, int> GetSel(int id) const override;
  void SetSel(int id, int start, int end) override;
  void ScrollCaret(int id) override;
  void Copy(int id) override;
  void Paste(int id) override;
  std::string GetTitle() const override;
  void SetTitle(const std::string& title) override;
  void SetIcon(bool big, platform::IconHandle icon) override;
  void ShowControl(int id, bool shown) override;
  void EnableControl(int id, bool enabled) override;
  void EndDialog(int result) override;
  int FocusedControl() const override;
  void FocusControl(int id) override;
  void ShowPanel(bool shown) override;
  void SetRows(int id, const std::vector<platform::ShelfRow>& rows) override;
  std::optional<std::string> ChooseFile(const std::string& title, const std::string& current) override;
  std::optional<SaveChoice> ChooseSaveFile(const std::string& title, const std::string& current,
                                           const std::vector<std::string>& types, int type) override;
  bool OpenDocument(const std::string& path) override;

  // Called with the window once it exists, before the dialog initialises
  // (message boxes take it as their owner).
  void (*onCreated)(HWND hwnd, void* context) = nullptr;
  void* onCreatedContext = nullptr;

 private:
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();
  // Finds the panel's controls (those below the dialog's own height), hides
  // them, and gives the list of neighbours its columns.
  void PreparePanel();
  HWND Item(int id) const { return hwnd_ != nullptr ? GetDlgItem(hwnd_, id) : nullptr; }

  CCutterDlg& dlg_;
  HWND hwnd_ = nullptr;
  HICON icon_ = nullptr;
  std::vector<HWND> panel_;
  int panelExtra_ = 0;  // pixels that the panel adds to the window's height
  bool panelShown_ = false;
};

// Runs work on the thread that made it, from any thread: each piece is
// posted to a message-only window, which the dialog's modal loop serves.
class UiThreadPoster {
 public:
  UiThreadPoster();
  ~UiThreadPoster();  // work still posted is dropped
  UiThreadPoster(const UiThreadPoster&) = delete;
  UiThreadPoster& operator=(const UiThreadPoster&) = delete;
  void Post(std::function<void()> work);

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// Runs the dialog modally (DialogBoxParamW) from template 103 of module.
class DialogHost : public platform::DialogHost {
 public:
  DialogHost(HINSTANCE module, void (*onCreated)(HWND, void*) = nullptr, void* context = nullptr)
      : module_(module), onCreated_(onCreated), context_(context) {}
  int DoModal(CCutterDlg& dialog) override;

 private:
  HINSTANCE module_;
  void (*onCreated_)(HWND, void*);
  void* context_;
};

// Positions counted in characters (code points) and in UTF-16 units.
int Utf16ToCharacters(const std::wstring& text, int units);
int CharactersToUtf16(const std::wstring& text, int characters);

}  // namespace cutter::win32
