// The main dialog: the heading field, the Cutter number field, the table
// radio buttons (the two four-figure tables and the LC table) and the
// buttons Close, Copy Cutter, Paste Text and Help.
// The logic lives here; the window is a platform::DialogView.
#pragma once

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
  // The radio group and m_nTableType, in the save (controls to member) or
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

  // The help context that the dialog answers to the help command.
  unsigned HelpContext() const;

  bool LoadEngine();
  // The LC button can be used only with an engine that gives LC Cutters.
  void EnableLcButton();
  void ComputeCutter(int tableType, std::string heading, std::string& result);
  void LoadSettings();
  void SaveSettings();
  void GetVersionParts(std::string& major, std::string& minor, std::string& build);

  platform::IconHandle m_hIcon = nullptr;
  int m_nTableType;
  platform::LibraryHandle m_hEngine;
  EngineEntryPoint m_pfnGetCut4Fig;
  EngineEntryPoint m_pfnGetCs4Fig;
  // shelfkey_cutter, which gives LC Cutters; null in an engine without it,
  // whose LC button is then disabled.
  EngineCutterFunction m_pfnShelfkeyCutter = nullptr;

 private:
  CCutterApp& app_;
  platform::DialogView* view_ = nullptr;
};

}  // namespace cutter
