#include "CutterDlg.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <vector>

#include "CutterApp.h"
#include "HeadingText.h"
#include "text/engine_text.h"
#include "text/utf8.h"
#include "res/dialog_template.h"
#include "res/resource.h"

namespace cutter {
namespace {

constexpr int kRadioGroup[] = {IDC_TYPE_CUT4FIG, IDC_TYPE_CS4FIG, IDC_TYPE_LC};
constexpr int kRadioCount = static_cast<int>(std::size(kRadioGroup));

// Copies text into a buffer of kEngineBufferSize zero bytes, at most
// kEngineBufferSize - 1 bytes of it, so the buffer always ends in zero.
void CopyIntoBuffer(char* buffer, const std::string& text) {
  std::memcpy(buffer, text.data(), std::min(text.size(), CCutterDlg::kEngineBufferSize - 1));
}

template <class Function>
Function ToFunction(platform::ProcAddress address) {
  Function entry;
  static_assert(sizeof entry == sizeof address);
  std::memcpy(&entry, &address, sizeof entry);
  return entry;
}

}  // namespace

CCutterDlg::CCutterDlg(CCutterApp& app, void* /*parent*/)
    : tableType_(0), engine_(nullptr), getCut4Fig_(nullptr), getCs4Fig_(nullptr), app_(app) {
  icon_ = app_.Platform().resources.Icon(IDR_MAINFRAME);
}

CCutterDlg::~CCutterDlg() = default;

bool CCutterDlg::OnInitDialog() {
  // The dialog's own initialisation: the controls show tableType_ (still
  // 0), and the Help button shows because the application handles ID_HELP.
  UpdateData(false);
  view_->ShowControl(ID_HELP, true);

  LoadSettings();
  UpdateData(false);
  ShowShelfPanel();
  view_->SetIcon(true, icon_);
  view_->SetIcon(false, icon_);
  LoadEngine();

  std::string major, minor, build;
  GetVersionParts(major, minor, build);
  view_->SetTitle(view_->GetTitle() + major + "." + minor + "." + build);
  UpdateShelf();
  return true;
}

void CCutterDlg::DoDataExchange(bool save) {
  if (save) {
    tableType_ = -1;
    for (int i = 0; i < kRadioCount; ++i) {
      if (view_->IsChecked(kRadioGroup[i])) tableType_ = i;
    }
  } else {
    for (int i = 0; i < kRadioCount; ++i) view_->SetChecked(kRadioGroup[i], tableType_ == i);
  }
}

bool CCutterDlg::UpdateData(bool save) {
  DoDataExchange(save);
  return true;
}

void CCutterDlg::OnOK() {
  UpdateData(true);
  view_->EndDialog(IDOK);
}

void CCutterDlg::OnCancel() { view_->EndDialog(IDCANCEL); }

void CCutterDlg::OnDestroy() {
  SaveSettings();
  if (engine_ != nullptr) app_.Platform().libraries.Free(engine_);
}

void CCutterDlg::LoadSettings() {
  const std::string section = app_.String(IDS_SETTINGS_SECTION);
  tableType_ = app_.SettingInt(section, app_.String(IDS_TYPE_ENTRY), 0);
  shelfPanel_ = loadedPanel_ = app_.SettingInt(section, app_.String(IDS_SHELF_PANEL_ENTRY), 0) != 0;
  shelfClass_ = loadedClass_ = app_.SettingString(section, app_.String(IDS_SHELF_CLASS_ENTRY), "");
  shelfList_ = loadedList_ = app_.SettingString(section, app_.String(IDS_SHELF_LIST_ENTRY), "");
  labelSheet_ = loadedLabelSheet_ = app_.SettingString(section, app_.String(IDS_LABEL_SHEET_ENTRY), "");
  labelPlace_ = loadedLabelPlace_ = app_.SettingInt(section, app_.String(IDS_LABEL_PLACE_ENTRY), 1);
  labelFile_ = loadedLabelFile_ = app_.SettingString(section, app_.String(IDS_LABEL_FILE_ENTRY), "");
}

void CCutterDlg::SaveSettings() {
  UpdateData(true);
  const std::string section = app_.String(IDS_SETTINGS_SECTION);
  app_.WriteSettingInt(section, app_.String(IDS_TYPE_ENTRY), tableType_);
  if (view_ != nullptr && view_->HasControl(IDC_SHELF_CLASS)) {
    shelfClass_ = view_->GetText(IDC_SHELF_CLASS);
    shelfList_ = view_->GetText(IDC_SHELF_SOURCE);
  }
  if (shelfPanel_ != loadedPanel_) {
    app_.WriteSettingInt(section, app_.String(IDS_SHELF_PANEL_ENTRY), shelfPanel_ ? 1 : 0);
  }
  if (shelfClass_ != loadedClass_) {
    app_.WriteSettingString(section, app_.String(IDS_SHELF_CLASS_ENTRY), shelfClass_);
  }
  if (shelfList_ != loadedList_) {
    app_.WriteSettingString(section, app_.String(IDS_SHELF_LIST_ENTRY), shelfList_);
  }
  if (view_ != nullptr && view_->HasControl(IDC_LABEL_PLACE)) {
    // A place typed and never used is kept when it is one.
    const std::string typed = view_->GetText(IDC_LABEL_PLACE);
    if (!typed.empty() && typed.size() < 6 && typed.find_first_not_of("0123456789") == std::string::npos) {
      labelPlace_ = std::stoi(typed);
    }
  }
  if (labelSheet_ != loadedLabelSheet_) {
    app_.WriteSettingString(section, app_.String(IDS_LABEL_SHEET_ENTRY), labelSheet_);
  }
  if (labelPlace_ != loadedLabelPlace_) {
    app_.WriteSettingInt(section, app_.String(IDS_LABEL_PLACE_ENTRY), labelPlace_);
  }
  if (labelFile_ != loadedLabelFile_) {
    app_.WriteSettingString(section, app_.String(IDS_LABEL_FILE_ENTRY), labelFile_);
  }
}

bool CCutterDlg::OnCommand(int id, int code) {
  if (code == kEditChanged) {
    switch (id) {
      case IDC_TEXT:
        OnChangeText();
        return true;
      case IDC_SHELF_CLASS:
      case IDC_SHELF_TITLE:
      case IDC_SHELF_SOURCE:
        UpdateShelf();
        return true;
      default:
        return false;
    }
  }
  if (code != kButtonClicked && code != kAcceleratorCommand) return false;
  switch (id) {
    case IDC_COPY_CUTTER:
      OnCopyCutter();
      return true;
    case IDC_PASTE_TEXT:
      OnPasteText();
      return true;
    case IDC_TYPE_CUT4FIG:
    case IDC_TYPE_CS4FIG:
    case IDC_TYPE_LC:
      OnTableType();
      return true;
    case IDOK:
      OnOK();
      return true;
    case IDCANCEL:
      OnCancel();
      return true;
    case ID_HELP:
      app_.OnHelp();
      return true;
    case IDC_SHELF_TOGGLE:
      OnShelfToggle();
      return true;
    case IDC_OPEN_SHELF:
      OnOpenShelf();
      return true;
    case IDC_COPY_CALL:
      OnCopyCallNumber();
      return true;
    case IDC_SAVE_LABEL:
      OnSaveLabel();
      return true;
    default:
      return false;
  }
}

unsigned CCutterDlg::HelpContext() const {
  return HID_BASE_RESOURCE + static_cast<unsigned>(IDD_CUTTER_DIALOG);
}

void CCutterDlg::GetVersionParts(std::string& major, std::string& minor, std::string& build) {
  const auto version = app_.Platform().program.ProductVersion();
  if (!version) return;
  // The text before the first dot, between the first and second dots, and
  // after the second dot (further dots stay in it). A text with fewer dots
  // fills the parts that it has.
  const std::string& value = *version;
  const std::size_t dot1 = value.find('.');
  major = value.substr(0, dot1);
  if (dot1 == std::string::npos) return;
  const std::string rest = value.substr(dot1 + 1);
  const std::size_t dot2 = rest.find('.');
  minor = rest.substr(0, dot2);
  if (dot2 == std::string::npos) return;
  build = rest.substr(dot2 + 1);
}

bool CCutterDlg::LoadEngine() {
  bool result = true;
  platform::Libraries& libraries = app_.Platform().libraries;
  engine_ = libraries.Load(app_.String(IDS_ENGINE_DLL));
  if (engine_ == nullptr) {
    app_.ShowMessage(IDS_ENGINE_LOAD_FAILED);
    EnableLcButton();
    return false;
  }
  const std::string cut4figName = app_.String(IDS_CUT4FIG_PROC);
  const std::string cs4figName = app_.String(IDS_CS4FIG_PROC);
  getCut4Fig_ = ToFunction<EngineEntryPoint>(libraries.Find(engine_, cut4figName));
  getCs4Fig_ = ToFunction<EngineEntryPoint>(libraries.Find(engine_, cs4figName));
  if (getCut4Fig_ == nullptr || getCs4Fig_ == nullptr) {
    app_.ShowMessage(IDS_ENGINE_PROCS_MISSING);
    result = false;
  }
  // The LC table comes with the newer entry point; an engine without it
  // keeps the four-figure tables and leaves the LC button disabled.
  shelfkeyCutter_ = ToFunction<EngineCutterFunction>(libraries.Find(engine_, app_.String(IDS_LC_PROC)));
  EnableLcButton();
  return result;
}

void CCutterDlg::ComputeCutter(int tableType, std::string heading, std::string& result) {
  const std::string cut4figFile = app_.String(IDS_CUT4FIG_FILE);
  const std::string cs4figFile = app_.String(IDS_CS4FIG_FILE);

  // The heading as the engine reads it; a longer one is cut to what fits.
  char headingBuffer[kEngineBufferSize] = {};
  CopyIntoBuffer(headingBuffer, shelfkey::text::ToEngineBytes(heading).bytes);
  char output[kEngineBufferSize] = {};
  char indexFile[kEngineBufferSize] = {};

  if (tableType == kTableLc) {
    // The LC table needs no file; the heading goes to the engine as UTF-8,
    // cut where a character ends when it is too long.
    if (shelfkeyCutter_ == nullptr) return;
    char utf8[kEngineBufferSize] = {};
    CopyIntoBuffer(utf8, heading.substr(0, shelfkey::text::Utf8Prefix(heading, kEngineBufferSize - 1)));
    const int n = shelfkeyCutter_(SHELFKEY_SCHEME_LC, nullptr, utf8, output, sizeof output);
    result.assign(output, n > 0 ? static_cast<std::size_t>(n) : 0);  // nothing to file under: empty
    return;
  }
  if (getCut4Fig_ == nullptr || getCs4Fig_ == nullptr) return;
  if (tableType == kTableCut4Fig) {
    CopyIntoBuffer(indexFile, cut4figFile);
    getCut4Fig_(indexFile, headingBuffer, output);
  } else {
    CopyIntoBuffer(indexFile, cs4figFile);
    getCs4Fig_(indexFile, headingBuffer, output);
  }
  result.assign(output, strnlen(output, kEngineBufferSize));
}

void CCutterDlg::EnableLcButton() {
  if (view_ != nullptr && view_->HasControl(IDC_TYPE_LC)) view_->EnableControl(IDC_TYPE_LC, shelfkeyCutter_ != nullptr);
}

void CCutterDlg::OnChangeText() {
  if (view_ == nullptr) return;
  UpdateData(true);
  if (!view_->HasControl(IDC_TEXT) || !view_->HasControl(IDC_CUTTER)) return;
  const std::string text = view_->GetText(IDC_TEXT);
  if (text.empty()) {
    view_->SetText(IDC_CUTTER, "");
    UpdateShelf();
    return;
  }
  const auto [selStart, selEnd] = view_->GetSel(IDC_TEXT);
  const CleanedHeading cleaned = CleanHeadingText(text, selStart, selEnd);
  if (cleaned.changed) {
    // Writing the cleaned text runs this pipeline again, inside the write,
    // on that text: it computes and shows the number of the text shown.
    view_->SetText(IDC_TEXT, cleaned.text);
    view_->SetSel(IDC_TEXT, cleaned.selStart, cleaned.selEnd);
    return;
  }
  std::string cutter;
  ComputeCutter(tableType_, text, cutter);
  view_->SetText(IDC_CUTTER, cutter);
  UpdateShelf();
}

void CCutterDlg::OnTableType() { OnChangeText(); }

void CCutterDlg::OnCopyCutter() {
  if (!view_->HasControl(IDC_CUTTER)) return;
  const auto [start, end] = view_->GetSel(IDC_CUTTER);
  if (start == 0 && end == 0) {
    view_->SetSel(IDC_CUTTER, 0, -1);
    view_->ScrollCaret(IDC_CUTTER);
  }
  view_->Copy(IDC_CUTTER);
}

void CCutterDlg::OnPasteText() {
  if (!view_->HasControl(IDC_TEXT)) return;
  view_->Paste(IDC_TEXT);
}

void CCutterDlg::ShowShelfPanel() {
  if (view_ == nullptr || !view_->HasControl(IDC_SHELF_TOGGLE)) return;
  // A build without shelf lists has no panel to show; its setting is kept.
  const bool available = app_.Platform().shelves != nullptr;
  view_->ShowControl(IDC_SHELF_TOGGLE, available);
  fillingPanel_ = true;
  view_->SetText(IDC_SHELF_CLASS, shelfClass_);
  view_->SetText(IDC_SHELF_SOURCE, shelfList_);
  fillingPanel_ = false;
  view_->SetText(IDC_SHELF_TOGGLE, app_.String(shelfPanel_ ? IDS_SHELF_HIDE : IDS_SHELF_SHOW));
  ShowPanel(available && shelfPanel_);
  ShowLabelPlace();
}

void CCutterDlg::ShowPanel(bool shown) {
  if (!shown) {
    const int focused = view_->FocusedControl();
    for (const ControlTemplate& c : kCutterDialogControls) {
      if (c.panel && c.id != 0 && c.id == focused) view_->FocusControl(IDC_TEXT);
    }
  }
  view_->ShowPanel(shown);
}

void CCutterDlg::OnShelfToggle() {
  if (view_ == nullptr || app_.Platform().shelves == nullptr) return;
  shelfPanel_ = !shelfPanel_;
  view_->SetText(IDC_SHELF_TOGGLE, app_.String(shelfPanel_ ? IDS_SHELF_HIDE : IDS_SHELF_SHOW));
  ShowPanel(shelfPanel_);
  UpdateShelf();
}

void CCutterDlg::OnOpenShelf() {
  if (view_ == nullptr || !view_->HasControl(IDC_SHELF_SOURCE)) return;
  const std::optional<std::string> chosen =
      view_->ChooseFile(app_.String(IDS_SHELF_OPEN_TITLE), view_->GetText(IDC_SHELF_SOURCE));
  // Writing the field asks the shelf list at once.
  if (chosen) view_->SetText(IDC_SHELF_SOURCE, *chosen);
}

void CCutterDlg::OnCopyCallNumber() {
  if (view_ == nullptr || !view_->HasControl(IDC_CALL_NUMBER)) return;
  view_->SetSel(IDC_CALL_NUMBER, 0, -1);
  view_->Copy(IDC_CALL_NUMBER);
}

namespace {

// A string's pattern with %1, %2 ... replaced by the values, in order.
std::string Fill(std::string pattern, std::initializer_list<std::string> values) {
  int n = 1;
  for (const std::string& value : values) {
    const std::string mark = "%" + std::to_string(n++);
    if (const std::size_t at = pattern.find(mark); at != std::string::npos) pattern.replace(at, mark.size(), value);
  }
  return pattern;
}

std::string Trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

}  // namespace

std::size_t CCutterDlg::LabelSheetIndex() const {
  const platform::LabelPrinter* labels = app_.Platform().labels;
  if (labels == nullptr) return 0;
  const std::vector<platform::LabelSheet> sheets = labels->Sheets();
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (sheets[i].name == labelSheet_) return i;
  }
  return 0;  // the first, where the setting names none that is known
}

void CCutterDlg::ShowLabelPlace() {
  if (view_ == nullptr || !view_->HasControl(IDC_SAVE_LABEL)) return;
  const platform::LabelPrinter* labels = app_.Platform().labels;
  view_->EnableControl(IDC_SAVE_LABEL, labels != nullptr);
  view_->EnableControl(IDC_LABEL_PLACE, labels != nullptr);
  if (labels == nullptr) return;
  const std::vector<platform::LabelSheet> sheets = labels->Sheets();
  if (sheets.empty()) return;
  const platform::LabelSheet& sheet = sheets[LabelSheetIndex()];
  if (labelPlace_ < 1 || labelPlace_ > sheet.places) labelPlace_ = 1;
  view_->SetText(IDC_LABEL_PLACE, std::to_string(labelPlace_));
  view_->SetText(IDC_LABEL_SHEET, Fill(app_.String(IDS_LABEL_SHEET), {std::to_string(sheet.places), sheet.name}));
}

void CCutterDlg::OnSaveLabel() {
  platform::LabelPrinter* labels = app_.Platform().labels;
  if (view_ == nullptr || labels == nullptr || !view_->HasControl(IDC_SAVE_LABEL)) return;
  const std::string callNumber = Trimmed(view_->GetText(IDC_CALL_NUMBER));
  if (callNumber.empty()) {
    app_.ShowMessage(IDS_LABEL_NO_CALL);
    return;
  }
  const std::vector<platform::LabelSheet> sheets = labels->Sheets();
  if (sheets.empty()) return;
  std::vector<std::string> types;
  for (const platform::LabelSheet& sheet : sheets) types.push_back(sheet.description + " (*.pdf)");
  const std::optional<platform::DialogView::SaveChoice> chosen =
      view_->ChooseSaveFile(app_.String(IDS_LABEL_SAVE_TITLE), labelFile_, types, static_cast<int>(LabelSheetIndex()));
  if (!chosen) return;
  const std::size_t index = chosen->type >= 0 && static_cast<std::size_t>(chosen->type) < sheets.size()
                                ? static_cast<std::size_t>(chosen->type)
                                : LabelSheetIndex();
  const platform::LabelSheet& sheet = sheets[index];
  labelSheet_ = sheet.name;
  labelFile_ = chosen->path;
  // The place as the field has it, checked against the sheet chosen.
  const std::string typed = Trimmed(view_->GetText(IDC_LABEL_PLACE));
  const int place = !typed.empty() && typed.size() < 6 && typed.find_first_not_of("0123456789") == std::string::npos
                        ? std::stoi(typed)
                        : 0;
  if (place < 1 || place > sheet.places) {
    ShowLabelPlace();
    app_.ShowMessageText(Fill(app_.String(IDS_LABEL_BAD_PLACE), {std::to_string(sheet.places)}));
    return;
  }
  if (shelfkey::Status saved = labels->Save(callNumber, index, place, chosen->path); !saved.ok()) {
    app_.ShowMessageText(Fill(app_.String(IDS_LABEL_FAILED), {saved.message()}));
    return;
  }
  // The next label goes to the next place; after the sheet's last, a new sheet.
  labelPlace_ = place % sheet.places + 1;
  ShowLabelPlace();
  std::string saved = Fill(app_.String(IDS_LABEL_SAVED), {callNumber, chosen->path, std::to_string(place), sheet.name});
  if (!view_->OpenDocument(chosen->path)) saved += app_.String(IDS_LABEL_NOT_OPENED);
  view_->SetText(IDC_SHELF_STATUS, saved);
}

void CCutterDlg::ShowShelfIdle(const std::string& callNumber, unsigned message) {
  view_->SetText(IDC_CALL_NUMBER, callNumber);
  view_->SetRows(IDC_NEIGHBOURS, {});
  view_->SetText(IDC_SHELF_STATUS, app_.String(message));
}

void CCutterDlg::UpdateShelf() {
  if (view_ == nullptr || fillingPanel_ || !shelfPanel_ || !view_->HasControl(IDC_CALL_NUMBER)) return;
  platform::ShelfLists* shelves = app_.Platform().shelves;
  if (shelves == nullptr) return;
  ++shelfSerial_;  // an answer still on its way is of no more use

  platform::ShelfQuery query;
  query.serial = shelfSerial_;
  query.heading = view_->GetText(IDC_TEXT);
  query.tableCutter = view_->GetText(IDC_CUTTER);
  query.classText = Trimmed(view_->GetText(IDC_SHELF_CLASS));
  query.title = Trimmed(view_->GetText(IDC_SHELF_TITLE));
  query.source = Trimmed(view_->GetText(IDC_SHELF_SOURCE));
  query.lc = tableType_ == kTableLc;
  if (Trimmed(query.heading).empty()) {
    ShowShelfIdle("", IDS_SHELF_NO_HEADING);
    return;
  }
  if (query.classText.empty()) {
    ShowShelfIdle(query.tableCutter, IDS_SHELF_NO_CLASS);
    return;
  }
  view_->SetText(IDC_SHELF_STATUS, app_.String(IDS_SHELF_LOOKING));
  shelves->Ask(query, [this, alive = std::weak_ptr<int>(dialogLifetime_)](const platform::ShelfAnswer& answer) {
    if (alive.lock()) OnShelfAnswer(answer);
  });
}

void CCutterDlg::OnShelfAnswer(const platform::ShelfAnswer& answer) {
  if (view_ == nullptr || answer.serial != shelfSerial_) return;
  view_->SetText(IDC_CALL_NUMBER, answer.callNumber);
  view_->SetRows(IDC_NEIGHBOURS, answer.rows);
  view_->SetText(IDC_SHELF_STATUS, answer.message);
}

}  // namespace cutter
