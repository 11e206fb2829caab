// The main dialog: the heading field, the Cutter number field, the table
// radio buttons (the two four-figure tables and the LC table) and the
// buttons Close, Copy Cutter, Paste Text and Help; and the shelf-list panel,
// which its button shows and hides: the class, the title, the shelf list,
// the proposed call number and its neighbours on the shelf.
// The logic lives here; the window is a platform::DialogView.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "shelfkey.h"

namespace cutter {

class CCutterApp;

// An engine entry point: index file name, heading, output buffer.
using EngineEntryPoint = ShelfkeyEntryPoint;
// The engine's newer entry point: scheme, table file, UTF-8 heading, buffer, its size.
using EngineCutterFunction = ShelfkeyCutterFunction;

// The table types: the index of the checked radio button. Every value other
// than these selects the Cutter-Sanborn table with no radio button checked.
inline constexpr int kTableCut4Fig = 0;
inline constexpr int kTableCs4Fig = 1;
inline constexpr int kTableLc = 2;

// Notification codes of the commands that controls send to the dialog.
inline constexpr int kButtonClicked = 0;
inline constexpr int kAcceleratorCommand = 1;
inline constexpr int kEditChanged = 0x300;

class CCutterDlg {
 public:
  // The engine's buffers: index file name, heading and result.
  static constexpr std::size_t kEngineBufferSize = 260;

  explicit CCutterDlg(CCutterApp& app, void* parent = nullptr);
  ~CCutterDlg();
  CCutterDlg(const CCutterDlg&) = delete;
  CCutterDlg& operator=(const CCutterDlg&) = delete;

  // The window created from the dialog template, while it exists.
  void Attach(platform::DialogView* view) { view_ = view; }
  platform::DialogView* View() const { return view_; }

  // Initialisation: stored table type, radio buttons, icons, engine, caption.
  bool OnInitDialog();
  // The radio group and tableType_, in the save (controls to member) or
  // load direction.
  void DoDataExchange(bool save);
  bool UpdateData(bool save = true);

  // Closing: Enter (IDOK) transfers the radio buttons first; Close, Escape,
  // the close box and Alt+F4 (IDCANCEL) end at once.
  void OnOK();
  void OnCancel();
  // The window is being destroyed: store the table type, unload the engine.
  void OnDestroy();

  // A command from a control, a key or a menu: routed to the handler below
  // that answers it, and ID_HELP, which the dialog does not handle, on to the
  // application. False when nothing answers it.
  bool OnCommand(int id, int code);

  // The text-change pipeline: every change of the heading and every click on
  // a table radio button.
  void OnChangeText();
  void OnTableType();

  void OnCopyCutter();
  void OnPasteText();

  // The shelf-list panel. Each change of the heading, the table, the class,
  // the title or the shelf list asks the shelf lists again; only the answer
  // to the latest question is shown.
  void OnShelfToggle();
  void OnOpenShelf();
  void OnCopyCallNumber();
  void UpdateShelf();
  void OnShelfAnswer(const platform::ShelfAnswer& answer);
  // The call number's spine label, saved as a PDF at the place on the sheet
  // that the panel shows, on the sheet chosen in the file dialog (its file
  // type); the place then moves on to the next label of the sheet.
  void OnSaveLabel();

  // The help context that the dialog answers to the help command.
  unsigned HelpContext() const;

  bool LoadEngine();
  // The LC button can be used only with an engine that gives LC Cutters.
  void EnableLcButton();
  void ComputeCutter(int tableType, std::string heading, std::string& result);
  void LoadSettings();
  void SaveSettings();
  void GetVersionParts(std::string& major, std::string& minor, std::string& build);

  platform::IconHandle icon_ = nullptr;
  int tableType_;
  platform::LibraryHandle engine_;
  EngineEntryPoint getCut4Fig_;
  EngineEntryPoint getCs4Fig_;
  // shelfkey_cutter, which gives LC Cutters; null in an engine without it,
  // whose LC button is then disabled.
  EngineCutterFunction shelfkeyCutter_ = nullptr;

  // The panel's settings, as read at the start (ShelfPanel, ShelfClass,
  // ShelfList): an entry is written back only when it has changed, so a
  // settings file stays as it was for those who never open the panel.
  bool shelfPanel_ = false;
  std::string shelfClass_;
  std::string shelfList_;
  // The label's settings (LabelSheet, LabelPlace, LabelFile), kept the same way.
  std::string labelSheet_;
  int labelPlace_ = 1;
  std::string labelFile_;

 private:
  void ShowShelfPanel();
  // Shows or hides the panel; a control of it that had the focus gives it
  // back to the heading first.
  void ShowPanel(bool shown);
  void ShowShelfIdle(const std::string& callNumber, unsigned message);
  // The sheet that labels go on (an index of the printer's sheets) and how
  // many places it has; the place field and the sheet's name show them.
  std::size_t LabelSheetIndex() const;
  void ShowLabelPlace();

  CCutterApp& app_;
  platform::DialogView* view_ = nullptr;
  bool loadedPanel_ = false;
  std::string loadedClass_, loadedList_;
  std::string loadedLabelSheet_, loadedLabelFile_;
  int loadedLabelPlace_ = 1;
  bool fillingPanel_ = false;     // the panel's fields are being filled from the settings
  std::uint64_t shelfSerial_ = 0;  // of the latest question
  // Answers that arrive after the dialog has gone find it expired.
  std::shared_ptr<int> dialogLifetime_ = std::make_shared<int>(0);
};

}  // namespace cutter
