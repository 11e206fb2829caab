/*
 * Puts the main dialog on screen as a Win32 dialog box and carries the dialog logic's calls to its
 * controls. Procedure stores the DialogWindow given at creation in the window's user data, and
 * Handle passes initialisation, commands, help and destruction on to CCutterDlg, which calls back
 * through the view methods. Those find controls by id, convert between narrow strings and UTF-16
 * window text, and convert selections between character and UTF-16 positions. The panel's controls
 * are found once at initialisation and then shown or hidden while the window grows or shrinks.
 * UiThreadPoster runs heap-held work on the thread that made its message-only window, and
 * DialogHost builds a DialogWindow on the stack and runs the dialog modally.
 */
#include "dialog_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "platform/win32/win32_platform.h"
#include "res/dialog_template.h"
#include "res/resource.h"
#include "res/shelf_rows.h"
#include "text/utf16.h"

namespace cutter::win32 {

using platform::Narrow;
using platform::Widen;

int Utf16ToCharacters(const std::wstring& text, int units) {
  // Relies on wchar_t being 16 bits on Windows, so the text's units can be read as char16_t.
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.data()), text.size());
  return static_cast<int>(shelfkey::text::Utf16ToCharacters(view, static_cast<std::size_t>(units)));
}

int CharactersToUtf16(const std::wstring& text, int characters) {
  const std::u16string_view view(reinterpret_cast<const char16_t*>(text.data()), text.size());
  return static_cast<int>(shelfkey::text::CharactersToUtf16(view, static_cast<std::size_t>(characters)));
}

namespace {

// The buffer has one extra unit for the NUL that GetWindowTextW writes; resizing to the count it
// returns drops that NUL. A null window gives empty text.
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
  // Example: a work area from 0 to 1920 and a window 600 wide give x = 660; a window wider than
  // the work area starts left of it.
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ModifierDown() {
  // GetKeyState sets the high bit of its SHORT result while a key is down, which makes the value
  // negative.
  return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
}

}  // namespace

DialogWindow::~DialogWindow() {
  // The dialog is detached only while it still points at this view, so a view attached later is
  // left in place.
  if (dlg_.View() == this) dlg_.Attach(nullptr);
}

INT_PTR CALLBACK DialogWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that come before WM_INITDIALOG find no pointer and return FALSE, leaving them to the
  // default dialog handling.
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
      // Attached first so that onCreated and the logic's initialisation can already call the view.
      // PreparePanel runs before OnInitDialog so the panel is hidden and the list has its columns
      // before the logic may show or fill them.
      dlg_.Attach(this);
      if (onCreated != nullptr) onCreated(hwnd_, onCreatedContext);
      PreparePanel();
      {
        // Centred at the size that the initialisation gives it (with the
        // panel, when the settings open it).
        const BOOL focusFirst = dlg_.OnInitDialog() ? TRUE : FALSE;
        CentreOnScreen(hwnd_);
        // True: the system gives the focus to the first control with a tab stop.
        return focusFirst;
      }
    case WM_COMMAND:
      // LOWORD is the control or command id and HIWORD the notification code; TRUE tells the
      // system the command was handled.
      return dlg_.OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_HELP:
      // F1 alone asks for help; with Shift, Ctrl or Alt it does nothing.
      if (!ModifierDown()) dlg_.OnCommand(ID_HELP, kAcceleratorCommand);
      return TRUE;
    case WM_PAINT:
      // Only a minimised window is drawn here; returning FALSE otherwise leaves painting to the
      // dialog's default handling.
      if (IsIconic(hwnd_)) {
        Paint();
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // The logic is told first, while it can still read the controls, and is then detached so
      // that no later view call reaches a window that is going away.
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
  // Rounds up when centring. Example: a client area 36 wide and an icon 32 wide give x = (36 - 32
  // + 1) / 2 = 2.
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
  // EM_GETSEL counts UTF-16 units; the logic counts characters, so a surrogate pair before the
  // caret counts as one.
  return {Utf16ToCharacters(text, static_cast<int>(start)), Utf16ToCharacters(text, static_cast<int>(end))};
}

void DialogWindow::SetSel(int id, int start, int end) {
  HWND item = Item(id);
  if (item == nullptr) return;
  const std::wstring text = WindowText(item);
  const int from = CharactersToUtf16(text, start);
  // A negative end is passed as -1, which EM_SETSEL takes as the end of the text, instead of being
  // converted.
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
  // The handle is kept for Paint. Whichever icon, big or small, was set last is the one drawn
  // while the window is minimised.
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

void DialogWindow::PreparePanel() {
  RECT base{0, 0, kCutterDialog.width, kCutterDialog.height};
  RECT full{0, 0, kCutterDialog.width, kCutterDialog.heightWithPanel};
  MapDialogRect(hwnd_, &base);
  MapDialogRect(hwnd_, &full);
  // Both heights are in dialog units and mapped to pixels; example: 300 and 420 pixels give a
  // panelExtra_ of 120.
  panelExtra_ = full.bottom - base.bottom;
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    // Converts the control's screen rectangle to the dialog's client coordinates, with the RECT
    // read as two POINTs.
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
    // A control whose top lies at or below the base height belongs to the panel.
    if (r.top >= base.bottom) {
      panel_.push_back(child);
      ShowWindow(child, SW_HIDE);
    }
  }
  HWND list = Item(IDC_NEIGHBOURS);
  if (list == nullptr) return;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  RECT client;
  GetClientRect(list, &client);
  // The last column takes the width left after the scroll bar and the earlier columns, at least 40
  // pixels. Example: a client 500 wide, a scroll bar 17 wide and columns of 100, 150 and 120 leave
  // 113.
  int left = client.right - GetSystemMetrics(SM_CXVSCROLL);
  for (int i = 0; i < static_cast<int>(std::size(kShelfColumns)); ++i) {
    RECT width{0, 0, kShelfColumnWidths[i], 0};
    MapDialogRect(hwnd_, &width);
    const bool last = i + 1 == static_cast<int>(std::size(kShelfColumns));
    std::wstring title = Widen(kShelfColumns[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = title.data();
    column.cx = last ? std::max(left, 40) : width.right;
    column.iSubItem = i;
    left -= width.right;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
}

int DialogWindow::FocusedControl() const {
  HWND focused = GetFocus();
  // Gives 0 when the focus is outside this dialog or nowhere.
  return focused != nullptr && IsChild(hwnd_, focused) ? GetDlgCtrlID(focused) : 0;
}

void DialogWindow::FocusControl(int id) {
  // As the dialog manager moves it, so that the default button follows.
  if (HWND item = Item(id)) SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
}

void DialogWindow::ShowPanel(bool shown) {
  // Returning on an unchanged state keeps panelExtra_ from being added or taken away twice.
  if (shown == panelShown_) return;
  panelShown_ = shown;
  for (HWND child : panel_) ShowWindow(child, shown ? SW_SHOW : SW_HIDE);
  RECT window;
  GetWindowRect(hwnd_, &window);
  const int height = window.bottom - window.top + (shown ? panelExtra_ : -panelExtra_);
  // A window that would reach below its screen's work area moves up.
  int top = window.top;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor) &&
      top + height > monitor.rcWork.bottom) {
    // Example: a work area from 700 to 1040 and a new height of 500 move the top to 540. A window
    // taller than the work area is put at its top.
    top = std::max(monitor.rcWork.top, monitor.rcWork.bottom - height);
  }
  SetWindowPos(hwnd_, nullptr, window.left, top, window.right - window.left, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void DialogWindow::SetRows(int id, const std::vector<platform::ShelfRow>& rows) {
  HWND list = Item(id);
  if (list == nullptr) return;
  // Drawing stays off while the list is refilled and is turned back on, with a full repaint, at
  // the end.
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  int proposal = -1;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const platform::ShelfRow& row = rows[static_cast<std::size_t>(i)];
    const std::wstring texts[] = {Widen(ShelfMarkText(row.mark)), Widen(row.callNumber), Widen(row.heading),
                                  Widen(row.title)};
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(texts[0].c_str());
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    for (int column = 1; column < static_cast<int>(std::size(texts)); ++column) {
      LVITEMW sub{};
      sub.iSubItem = column;
      sub.pszText = const_cast<wchar_t*>(texts[column].c_str());
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
    }
    // When several rows are marked as the proposal, the last one is selected.
    if (row.mark == platform::ShelfRow::Mark::kProposal) proposal = i;
  }
  if (proposal >= 0) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(proposal), reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(proposal), FALSE);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

std::optional<std::string> DialogWindow::ChooseFile(const std::string& title, const std::string& current) {
  // The buffer holds 32768 units so that long paths fit; the dialog writes the chosen path into
  // it.
  std::wstring file(32768, L'\0');
  std::wstring folder;
  // A current source with "://" is not a file path, so it gives no starting folder.
  if (!current.empty() && current.find("://") == std::string::npos) {
    const std::wstring path = Widen(current);
    const std::size_t sep = path.find_last_of(L"\\/");
    if (sep != std::wstring::npos) folder = path.substr(0, sep);
  }
  const std::wstring caption = Widen(title);
  // "Shelf lists (*.db;...)", its patterns, "All files (*.*)", "*.*", each ended by a NUL.
  std::wstring filter;
  for (const FileKind& kind : kShelfListFiles) {
    filter += Widen(std::string(kind.description) + " (" + kind.patterns + ")");
    // The string's own terminator after the last pattern gives the second NUL that ends the filter
    // list.
    filter += L'\0';
    filter += Widen(kind.patterns);
    filter += L'\0';
  }
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = caption.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  // The chosen path ends at its first NUL; the rest of the buffer is cut off.
  file.resize(wcslen(file.c_str()));
  return Narrow(file);
}

std::optional<platform::DialogView::SaveChoice> DialogWindow::ChooseSaveFile(const std::string& title,
                                                                             const std::string& current,
                                                                             const std::vector<std::string>& types,
                                                                             int type) {
  std::wstring file(32768, L'\0');
  const std::wstring start = Widen(current);
  // The current name is copied in, cut short if needed so that at least one NUL stays, and the
  // dialog shows it as the starting file name.
  std::copy(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(std::min(start.size(), file.size() - 1)),
            file.begin());
  const std::wstring caption = Widen(title);
  // Each type's description and its pattern, each ended by a NUL, and a NUL at the end.
  std::wstring filter;
  for (const std::string& t : types) {
    filter += Widen(t);
    filter += L'\0';
    // Each type offered uses the same *.pdf pattern.
    filter += L"*.pdf";
    filter += L'\0';
  }
  filter += L'\0';
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = filter.c_str();
  // nFilterIndex counts from 1, so type 0 selects the first filter; the index is turned back into
  // a 0-based type on return.
  ofn.nFilterIndex = static_cast<DWORD>(type + 1);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = caption.c_str();
  // When the typed name has no extension, the dialog adds .pdf.
  ofn.lpstrDefExt = L"pdf";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&ofn)) return std::nullopt;
  file.resize(wcslen(file.c_str()));
  return SaveChoice{Narrow(file), static_cast<int>(ofn.nFilterIndex) - 1};
}

bool DialogWindow::OpenDocument(const std::string& path) {
  const std::wstring file = Widen(path);
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(hwnd_, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success with a value above 32; smaller values are error codes.
  return result > 32;
}

namespace {
constexpr UINT kRunWork = WM_APP + 1;
constexpr wchar_t kPosterClass[] = L"CutterUiThreadPoster";
}  // namespace

UiThreadPoster::UiThreadPoster() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kPosterClass;
  // Registering again fails harmlessly when an earlier poster made the class; CreateWindowExW then
  // uses the existing class.
  RegisterClassW(&wc);  // may be registered already
  // HWND_MESSAGE makes a message-only window, never shown; its messages are served by the thread
  // that creates it.
  hwnd_ = CreateWindowExW(0, kPosterClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

UiThreadPoster::~UiThreadPoster() {
  if (hwnd_ == nullptr) return;
  MSG message;
  // Work still queued is freed without running; this has to happen before DestroyWindow, while the
  // messages can still be taken off the queue.
  while (PeekMessageW(&message, hwnd_, kRunWork, kRunWork, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
  DestroyWindow(hwnd_);
}

void UiThreadPoster::Post(std::function<void()> work) {
  // The heap copy travels in lParam and is owned by the posted message; when posting fails it is
  // deleted here and the work is dropped.
  auto* held = new std::function<void()>(std::move(work));
  if (hwnd_ == nullptr || !PostMessageW(hwnd_, kRunWork, 0, reinterpret_cast<LPARAM>(held))) delete held;
}

LRESULT CALLBACK UiThreadPoster::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRunWork) return DefWindowProcW(hwnd, message, wParam, lParam);
  // The unique_ptr frees the work after it runs, even if it throws.
  std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
  (*work)();
  return 0;
}

int DialogHost::DoModal(CCutterDlg& dialog) {
  // The window lives on this stack frame for the whole modal loop; its address reaches Procedure
  // as the lParam of WM_INITDIALOG.
  DialogWindow window(dialog);
  window.onCreated = onCreated_;
  window.onCreatedContext = context_;
  // With no owner window, the dialog stands alone; the call returns the value given to EndDialog.
  return static_cast<int>(DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_CUTTER_DIALOG), nullptr,
                                          DialogWindow::Procedure, reinterpret_cast<LPARAM>(&window)));
}

}  // namespace cutter::win32
