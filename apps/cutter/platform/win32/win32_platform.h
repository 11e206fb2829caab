// The platform seam on Windows, for everything outside the dialog window.
// Texts cross the seam as UTF-8 and the system is called with UTF-16 where a
// user's text or a file path can hold any character.
#pragma once

#include <windows.h>

#include <string>

#include "base/wide.h"
#include "platform/platform.h"

namespace cutter::platform {

using shelfkey::Narrow;
using shelfkey::Widen;

class Win32ProgramFile : public ProgramFile {
 public:
  std::string ModulePath() const override;                        // GetModuleFileNameW, as UTF-8
  std::string FileTitle(const std::string& path) const override;  // GetFileTitleW
  // "ProductVersion" in the string table "040904E4" of the program's own
  // version information.
  std::optional<std::string> ProductVersion() const override;
};

// The string table and the icon of one module (the program's own).
class Win32Resources : public Resources {
 public:
  explicit Win32Resources(HINSTANCE module) : module_(module) {}
  std::string String(unsigned id) const override;
  IconHandle Icon(int id) const override;

 private:
  HINSTANCE module_;
};

// Profile files in %APPDATA%\Cutter (the folder is made when a value is
// written). While a file is not there, values are read from the file of that
// name in the Windows folder, where earlier versions kept it.
class Win32ProfileStore : public ProfileStore {
 public:
  Win32ProfileStore();  // the user's %APPDATA%\Cutter
  explicit Win32ProfileStore(std::wstring folder, std::wstring legacyFolder);

  int ReadInt(const std::string& section, const std::string& entry, int def,
              const std::string& file) override;
  std::string ReadString(const std::string& section, const std::string& entry, const std::string& def,
                         const std::string& file) override;
  // A value beyond ASCII (a path in any script) turns the file into UTF-16
  // first, which the system's profile functions keep from then on; in the
  // code page the letters that it lacks would be lost.
  bool WriteString(const std::string& section, const std::string& entry,
                   const std::string& value, const std::string& file) override;

 private:
  std::wstring ReadPath(const std::string& file) const;
  std::wstring folder_;
  std::wstring legacyFolder_;
};

// MessageBoxW with OK and the exclamation icon, owned by the dialog once it
// exists.
class Win32MessageBoxes : public MessageBoxes {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }
  void Show(const std::string& text, const std::string& caption) override;

 private:
  HWND owner_ = nullptr;
};

// Starts the help viewer as a process of its own:
// viewer HELPFILE --context 0xNNNNN.
class Win32HelpViewer : public HelpViewer {
 public:
  explicit Win32HelpViewer(std::wstring viewerPath) : viewerPath_(std::move(viewerPath)) {}
  bool ShowTopic(const std::string& helpFile, unsigned context) override;

 private:
  std::wstring viewerPath_;
};

// LoadLibrary, GetProcAddress and FreeLibrary: a bare name is looked for in
// the program's folder first, as Windows does.
class Win32Libraries : public Libraries {
 public:
  LibraryHandle Load(const std::string& name) override;
  ProcAddress Find(LibraryHandle library, const std::string& name) override;
  void Free(LibraryHandle library) override;
};

// The full path of a file beside the program's executable.
std::wstring BesideProgram(const wchar_t* fileName);

}  // namespace cutter::platform
