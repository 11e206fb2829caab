#include "win32_platform.h"

#include "base/dynlib.h"
#include "base/paths.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

namespace cutter::platform {

std::string Win32ProgramFile::ModulePath() const { return paths::ProgramFile(); }

std::string Win32ProgramFile::FileTitle(const std::string& path) const {
  wchar_t title[MAX_PATH] = L"";
  if (GetFileTitleW(Widen(path).c_str(), title, MAX_PATH) != 0) {
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
  }
  return Narrow(title);
}

std::optional<std::string> Win32ProgramFile::ProductVersion() const {
  const std::wstring path = Widen(ModulePath());
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> block(size);
  GetFileVersionInfoW(path.c_str(), 0, size, block.data());
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\StringFileInfo\\040904E4\\ProductVersion", reinterpret_cast<void**>(&value),
                      &length) ||
      value == nullptr) {
    return std::string();
  }
  return std::string(value);
}

std::string Win32Resources::String(unsigned id) const {
  const wchar_t* text = nullptr;
  // With a zero buffer size, LoadStringW gives a pointer to the resource itself.
  const int n = LoadStringW(module_, id, reinterpret_cast<wchar_t*>(&text), 0);
  return n > 0 && text != nullptr ? Narrow(std::wstring(text, static_cast<std::size_t>(n))) : std::string();
}

IconHandle Win32Resources::Icon(int id) const {
  return LoadIconW(module_, MAKEINTRESOURCEW(id));
}

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

Win32ProfileStore::Win32ProfileStore()
    : Win32ProfileStore(Widen(paths::SettingsFolder()), Widen(paths::LegacySettingsFolder())) {}

Win32ProfileStore::Win32ProfileStore(std::wstring folder, std::wstring legacyFolder)
    : folder_(std::move(folder)), legacyFolder_(std::move(legacyFolder)) {}

int Win32ProfileStore::ReadInt(const std::string& section, const std::string& entry, int def,
                               const std::string& file) {
  std::wstring path = folder_ + L"\\" + Widen(file);
  if (folder_.empty() || !Exists(path)) path = legacyFolder_ + L"\\" + Widen(file);
  return static_cast<int>(GetPrivateProfileIntW(Widen(section).c_str(), Widen(entry).c_str(), def, path.c_str()));
}

bool Win32ProfileStore::WriteString(const std::string& section, const std::string& entry,
                                    const std::string& value, const std::string& file) {
  if (folder_.empty()) return false;
  CreateDirectoryW(folder_.c_str(), nullptr);  // may exist already
  const std::wstring path = folder_ + L"\\" + Widen(file);
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(entry).c_str(), Widen(value).c_str(),
                                    path.c_str()) != 0;
}

void Win32MessageBoxes::Show(const std::string& text, const std::string& caption) {
  MessageBoxW(owner_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool Win32HelpViewer::ShowTopic(const std::string& helpFile, unsigned context) {
  wchar_t hex[16];
  std::swprintf(hex, 16, L"0x%X", context);
  std::wstring command = L"\"" + viewerPath_ + L"\" \"" + Widen(helpFile) + L"\" --context " + hex;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(viewerPath_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

LibraryHandle Win32Libraries::Load(const std::string& name) { return dynlib::Open(name); }

ProcAddress Win32Libraries::Find(LibraryHandle library, const std::string& name) {
  return dynlib::Symbol(library, name.c_str());
}

void Win32Libraries::Free(LibraryHandle library) { dynlib::Close(library); }

std::wstring BesideProgram(const wchar_t* fileName) {
  return Widen(paths::Join(paths::ProgramFolder(), "")) + fileName;
}

}  // namespace cutter::platform
