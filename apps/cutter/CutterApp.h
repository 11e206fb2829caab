// The application object: names derived from the executable, the help path,
// the settings store, the help command, message boxes; it runs the main
// dialog modally and the program ends when the dialog closes.
#pragma once

#include <string>

#include "platform/dialog_host.h"
#include "platform/platform.h"

namespace cutter {

class CCutterDlg;

class CCutterApp {
 public:
  explicit CCutterApp(platform::Platform& platform);
  ~CCutterApp();
  CCutterApp(const CCutterApp&) = delete;
  CCutterApp& operator=(const CCutterApp&) = delete;

  // What the framework does before InitInstance: the executable's name, the
  // application name, the settings file name and the default help path.
  void InitApplication();

  // Computes the help path and runs the main dialog through host. Always
  // false: the program has no message loop of its own and ends afterwards.
  bool InitInstance(platform::DialogHost& host);

  // The settings store: the file named profileName_.
  int SettingInt(const std::string& section, const std::string& entry, int def);
  bool WriteSettingInt(const std::string& section, const std::string& entry, int value);
  std::string SettingString(const std::string& section, const std::string& entry, const std::string& def);
  bool WriteSettingString(const std::string& section, const std::string& entry, const std::string& value);

  // The command ID_HELP: the help topic of the main window in the help viewer.
  void OnHelp();

  // A message box with string id, the application name as its caption, OK
  // and the exclamation icon.
  void ShowMessage(unsigned id);
  // The same with a text of its own (one made from a string's pattern).
  void ShowMessageText(const std::string& text);

  std::string String(unsigned id) const { return platform_.resources.String(id); }
  platform::Platform& Platform() { return platform_; }

  std::string exeName_;
  std::string appName_;
  std::string profileName_;
  std::string helpFilePath_;
  CCutterDlg* mainWindow_ = nullptr;

 private:
  std::string ComputeHelpPath() const;

  platform::Platform& platform_;
};

}  // namespace cutter
