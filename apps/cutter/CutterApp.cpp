#include "CutterApp.h"

#include <algorithm>
#include <cctype>

#include "CutterDlg.h"
#include "res/resource.h"

namespace cutter {
namespace {

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

bool EndsWithIgnoringCase(const std::string& text, const std::string& tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                    [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

CCutterApp::CCutterApp(platform::Platform& platform) : platform_(platform) {}

CCutterApp::~CCutterApp() = default;

void CCutterApp::InitApplication() {
  const std::string path = platform_.program.ModulePath();
  const std::size_t sep = LastSeparator(path);
  const std::string fileName = sep == std::string::npos ? path : path.substr(sep + 1);
  const std::size_t dot = fileName.rfind('.');
  exeName_ = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  // No application-title string exists, so the application is named after
  // the executable.
  appName_ = exeName_;
  profileName_ = exeName_ + ".INI";
  const std::size_t pathDot = path.rfind('.');
  helpFilePath_ = (pathDot == std::string::npos || (sep != std::string::npos && pathDot < sep))
                      ? path + ".HLP"
                      : path.substr(0, pathDot) + ".HLP";
}

std::string CCutterApp::ComputeHelpPath() const {
  const std::string path = platform_.program.ModulePath();
  std::string title = platform_.program.FileTitle(path);
  const std::string exeExt = String(IDS_EXE_EXT);
  // A title shown without its extension gets it back, so it always ends in ".exe".
  if (!EndsWithIgnoringCase(title, exeExt)) title += exeExt;
  // The executable's folder with its trailing separator. Where the file name
  // really ends in ".exe" this is the path without its title; on systems whose
  // programs have no extension, the title's ".exe" is not part of the path.
  const std::size_t sep = LastSeparator(path);
  const std::string directory = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
  const char separator = sep == std::string::npos ? '/' : path[sep];
  return directory + String(IDS_HELP_DIR) + separator + title.substr(0, title.size() - exeExt.size()) +
         String(IDS_HELP_EXT);
}

bool CCutterApp::InitInstance(platform::DialogHost& host) {
  helpFilePath_ = ComputeHelpPath();
  CCutterDlg dlg(*this);
  mainWindow_ = &dlg;
  host.DoModal(dlg);
  mainWindow_ = nullptr;
  return false;
}

int CCutterApp::SettingInt(const std::string& section, const std::string& entry, int def) {
  return platform_.profiles.ReadInt(section, entry, def, profileName_);
}

bool CCutterApp::WriteSettingInt(const std::string& section, const std::string& entry, int value) {
  return platform_.profiles.WriteString(section, entry, std::to_string(value), profileName_);
}

std::string CCutterApp::SettingString(const std::string& section, const std::string& entry, const std::string& def) {
  return platform_.profiles.ReadString(section, entry, def, profileName_);
}

bool CCutterApp::WriteSettingString(const std::string& section, const std::string& entry, const std::string& value) {
  return platform_.profiles.WriteString(section, entry, value, profileName_);
}

void CCutterApp::OnHelp() {
  const unsigned context = mainWindow_ != nullptr ? mainWindow_->HelpContext() : 0;
  if (!platform_.help.ShowTopic(helpFilePath_, context)) ShowMessage(AFX_IDP_FAILED_TO_LAUNCH_HELP);
}

void CCutterApp::ShowMessage(unsigned id) { platform_.messages.Show(String(id), appName_); }

void CCutterApp::ShowMessageText(const std::string& text) { platform_.messages.Show(text, appName_); }

}  // namespace cutter
