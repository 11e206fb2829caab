/*
 * Carries the program's platform calls to Windows: the executable's name and version, string and
 * icon resources, INI profiles, message boxes, the help viewer process and dynamic libraries. Text
 * comes in as UTF-8, is widened for the system's W functions and narrowed again on the way back.
 * The profile store reads from its own folder when the file is there and from the legacy folder
 * otherwise. Writes go only to its own folder, and the file becomes UTF-16 first when any part of
 * the write is beyond ASCII.
 */
#include "win32_platform.h"

// <windows.h> names ReplaceFileW ReplaceFile; here it is lib/base's.
#ifdef ReplaceFile
#undef ReplaceFile
#endif

#include "base/dynlib.h"
#include "base/files.h"
#include "base/paths.h"

#include <commdlg.h>
#include <shlobj.h>

#include <cstdio>
#include <vector>

namespace cutter::platform {

std::string Win32ProgramFile::ModulePath() const { return shelfkey::paths::ProgramFile(); }

std::string Win32ProgramFile::FileTitle(const std::string& path) const {
  wchar_t title[MAX_PATH] = L"";
  // GetFileTitleW returns 0 on success; anything else, a failure or a title too long for the
  // buffer, falls back to the text after the last slash or backslash, or to the whole path when
  // there is none.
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
  // A file with no version resource at all gives nullopt, while a resource that lacks this entry
  // gives an empty string below.
  if (size == 0) return std::nullopt;
  std::vector<char> block(size);
  GetFileVersionInfoW(path.c_str(), 0, size, block.data());
  char* value = nullptr;
  UINT length = 0;
  // value points into block, so it is copied into a std::string before block is freed.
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
  // The resource text is not null-terminated, so exactly n characters are taken; zero or a null
  // pointer means there is no string with that number, and the text is empty.
  return n > 0 && text != nullptr ? Narrow(std::wstring(text, static_cast<std::size_t>(n))) : std::string();
}

IconHandle Win32Resources::Icon(int id) const {
  return LoadIconW(module_, MAKEINTRESOURCEW(id));
}

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

Win32ProfileStore::Win32ProfileStore()
    : Win32ProfileStore(Widen(shelfkey::paths::SettingsFolder()), Widen(shelfkey::paths::LegacySettingsFolder())) {}

Win32ProfileStore::Win32ProfileStore(std::wstring folder, std::wstring legacyFolder)
    : folder_(std::move(folder)), legacyFolder_(std::move(legacyFolder)) {}

std::wstring Win32ProfileStore::ReadPath(const std::string& file) const {
  std::wstring path = folder_ + L"\\" + Widen(file);
  // Reads use the legacy folder when this store has no folder or the file is not yet in it;
  // because folder_ is tested first, an empty folder never leads to a rooted "\file" path being
  // read.
  if (folder_.empty() || !Exists(path)) path = legacyFolder_ + L"\\" + Widen(file);
  return path;
}

int Win32ProfileStore::ReadInt(const std::string& section, const std::string& entry, int def,
                               const std::string& file) {
  return static_cast<int>(
      GetPrivateProfileIntW(Widen(section).c_str(), Widen(entry).c_str(), def, ReadPath(file).c_str()));
}

std::string Win32ProfileStore::ReadString(const std::string& section, const std::string& entry,
                                          const std::string& def, const std::string& file) {
  const std::wstring path = ReadPath(file);
  // A default that no value can be: a control character.
  const wchar_t missing[] = L"\x01";
  // The buffer starts at 256 characters and doubles until the value fits. A cut-short read returns
  // size - 1, so n + 1 < size means it fit: a 300-character value returns 255 with 256, then 300
  // with 512, and is trimmed to 300.
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD n = GetPrivateProfileStringW(Widen(section).c_str(), Widen(entry).c_str(), missing, value.data(),
                                             static_cast<DWORD>(value.size()), path.c_str());
    if (n + 1 < value.size()) {
      value.resize(n);
      break;
    }
    value.assign(value.size() * 2, L'\0');  // cut short: again with room
  }
  // Only the sentinel coming back means the file, section or entry is missing; an entry that is
  // present but empty reads as empty text, not as def.
  return value == missing ? def : Narrow(value);
}

namespace {

// Makes the profile file UTF-16 (little-endian, with its byte order mark),
// its text as the code page read it; a file that is already is left alone.
bool MakeUnicode(const std::wstring& path) {
  std::vector<unsigned char> bytes;
  if (Exists(path)) {
    if (!shelfkey::files::ReadWholeFile(Narrow(path), bytes).ok()) return false;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return true;
  }
  std::wstring text;
  if (!bytes.empty()) {
    // The length is measured first and the text converted second; a missing or empty file gives
    // empty text, so only the byte order mark is written.
    const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()),
                                      static_cast<int>(bytes.size()), nullptr, 0);
    text.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                        text.data(), n);
  }
  std::string out = "\xFF\xFE";
  for (wchar_t c : text) {
    // Low byte first: U+00E9 becomes E9 00.
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>((c >> 8) & 0xFF);
  }
  // A failed replace makes WriteString return false before the value is written.
  return shelfkey::files::ReplaceFile(Narrow(path), out).ok();
}

bool IsAscii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool Win32ProfileStore::WriteString(const std::string& section, const std::string& entry,
                                    const std::string& value, const std::string& file) {
  // A store without a folder of its own writes nothing, so the legacy folder is never changed.
  if (folder_.empty()) return false;
  CreateDirectoryW(folder_.c_str(), nullptr);  // may exist already
  const std::wstring path = folder_ + L"\\" + Widen(file);
  // Plain ASCII writes leave the file's encoding as it is; a section, entry or value with any byte
  // of 0x80 or more converts the file first.
  if (!(IsAscii(section) && IsAscii(entry) && IsAscii(value)) && !MakeUnicode(path)) return false;
  return WritePrivateProfileStringW(Widen(section).c_str(), Widen(entry).c_str(), Widen(value).c_str(),
                                    path.c_str()) != 0;
}

void Win32MessageBoxes::Show(const std::string& text, const std::string& caption) {
  MessageBoxW(owner_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

bool Win32HelpViewer::ShowTopic(const std::string& helpFile, unsigned context) {
  wchar_t hex[16];
  // The context is passed in hexadecimal, 4660 giving "0x1234"; the viewer path and the help file
  // are quoted so that spaces in them survive.
  std::swprintf(hex, 16, L"0x%X", context);
  std::wstring command = L"\"" + viewerPath_ + L"\" \"" + Widen(helpFile) + L"\" --context " + hex;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may modify its command line, hence the writable buffer from command.data().
  if (!CreateProcessW(viewerPath_.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  // Both handles are closed at once without waiting, so the viewer runs on its own and this
  // process keeps no hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

LibraryHandle Win32Libraries::Load(const std::string& name) {
  shelfkey::dynlib::Handle handle = nullptr;
  (void)shelfkey::dynlib::Open(name, handle);  // null when it does not load: the dialog says so
  return handle;
}

ProcAddress Win32Libraries::Find(LibraryHandle library, const std::string& name) {
  return shelfkey::dynlib::Symbol(library, name.c_str());
}

void Win32Libraries::Free(LibraryHandle library) { shelfkey::dynlib::Close(library); }

std::wstring BesideProgram(const wchar_t* fileName) {
  // fileName is appended to the widened folder text directly; no separator is added here.
  return Widen(shelfkey::paths::Join(shelfkey::paths::ProgramFolder(), "")) + fileName;
}

}  // namespace cutter::platform
