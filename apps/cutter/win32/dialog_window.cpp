#include "dialog_window.h"

#include "platform/win32/win32_platform.h"
#include "res/resource.h"
#include "text/utf16.h"

namespace cutter::win32 {

using platform::Narrow;
using platform::Widen;

int Utf16ToCharacters(const std::wstring& text, int units) {
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.data()), text.size());
  return static_cast<int>(cutter::text::Utf16ToCharacters(view, static_cast<std::size_t>(units)));
}

int CharactersToUtf16(const std::wstring& text, int characters) {
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.data()), text.size());
  return static_cast<int>(cutter::text::CharactersToUtf16(view, static_cast<std::size_t>(characters)));
}

namespace {

std::wstring WindowText(HWND window) {
  if (window == nullptr) return {};
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Centres a window on the work area of its monitor.
void CentreOnScreen(HWND hwnd) {
  RECT window;
  GetWindowRect(hwnd, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  const RECT& area = monitor.rcWork;
  const int width = window.right - window.left, height = window.bottom - window.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ModifierDown() {
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

}  // namespace

DialogWindow::~DialogWindow() {
  if (dlg_.View() == this) dlg_.Attach(nullptr);
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<DialogWindow*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
  }
  return self != nullptr ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR DialogWindow::Handle(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      dlg_.Attach(this);
      if (onCreated != nullptr) onCreated(hwnd_, onCreatedContext);
      CentreOnScreen(hwnd_);
      // True: the system gives the focus to the first control with a tab stop.
      return dlg_.OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND:
      return dlg_.OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_HELP:
      // F1 alone asks for help; with Shift, Ctrl or Alt it does nothing.
      if (!ModifierDown()) dlg_.OnCommand(ID_HELP, kAcceleratorCommand);
      return TRUE;
    case WM_PAINT:
      if (IsIconic(hwnd_)) {
        Paint();
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      dlg_.OnDestroy();
      dlg_.Attach(nullptr);
      return FALSE;
    default:
      return FALSE;
  }
}

// While minimised: the background erased, the icon drawn in the middle.
void DialogWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd_, &paint);
  SendMessageW(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(hwnd_, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (icon_ != nullptr) DrawIcon(dc, (w - cx + 1) / 2, (h - cy + 1) / 2, icon_);
  EndPaint(hwnd_, &paint);
}

bool DialogWindow::HasControl(int id) const { return Item(id) != nullptr; }

std::string DialogWindow::GetText(int id) const { return Narrow(WindowText(Item(id))); }

void DialogWindow::SetText(int id, const std::string& text) {
  // An edit field sends EN_CHANGE before SetWindowTextW returns.
  if (HWND item = Item(id)) SetWindowTextW(item, Widen(text).c_str());
}

bool DialogWindow::IsChecked(int id) const { return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED; }

void DialogWindow::SetChecked(int id, bool checked) {
  CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

std::pair<int, int> DialogWindow::GetSel(int id) const {
  HWND item = Item(id);
  if (item == nullptr) return {0, 0};
  DWORD start = 0, end = 0;
  SendMessageW(item, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::wstring text = WindowText(item);
  return {Utf16ToCharacters(text, static_cast<int>(start)), Utf16ToCharacters(text, static_cast<int>(end))};
}

void DialogWindow::SetSel(int id, int start, int end) {
  HWND item = Item(id);
  if (item == nullptr) return;
  const std::wstring text = WindowText(item);
  const int from = CharactersToUtf16(text, start);
  const int to = end < 0 ? -1 : CharactersToUtf16(text, end);
  SendMessageW(item, EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
}

void DialogWindow::ScrollCaret(int id) {
  if (HWND item = Item(id)) SendMessageW(item, EM_SCROLLCARET, 0, 0);
}

void DialogWindow::Copy(int id) {
  if (HWND item = Item(id)) SendMessageW(item, WM_COPY, 0, 0);
}

void DialogWindow::Paste(int id) {
  if (HWND item = Item(id)) SendMessageW(item, WM_PASTE, 0, 0);
}

std::string DialogWindow::GetTitle() const { return Narrow(WindowText(hwnd_)); }

void DialogWindow::SetTitle(const std::string& title) { SetWindowTextW(hwnd_, Widen(title).c_str()); }

void DialogWindow::SetIcon(bool big, platform::IconHandle icon) {
  icon_ = static_cast<HICON>(const_cast<void*>(icon));
  SendMessageW(hwnd_, WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
}

void DialogWindow::ShowControl(int id, bool shown) {
  if (HWND item = Item(id)) ShowWindow(item, shown ? SW_SHOW : SW_HIDE);
}

void DialogWindow::EnableControl(int id, bool enabled) {
  if (HWND item = Item(id)) EnableWindow(item, enabled ? TRUE : FALSE);
}

void DialogWindow::EndDialog(int result) { ::EndDialog(hwnd_, result); }

int DialogHost::DoModal(CCutterDlg& dialog) {
  DialogWindow window(dialog);
  window.onCreated = onCreated_;
  window.onCreatedContext = context_;
  return static_cast<int>(DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_CUTTER_DIALOG), nullptr,
                                          DialogWindow::Procedure, reinterpret_cast<LPARAM>(&window)));
}

}  // namespace cutter::win32
