#include "platform/linux/linux_platform.h"

#include "base/dynlib.h"
#include "base/files.h"
#include "base/paths.h"

#include <QProcess>
#include <QStringList>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#ifndef CUTTER_VERSION
#error "CUTTER_VERSION must be defined by the build"
#endif

namespace cutter::platform {
namespace {

std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// One line of an INI file without its line ending.
struct Line {
  std::string text;
  std::string ending;  // "\n", "\r\n" or "" for a last line without one
};

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t eol = content.find('\n', pos);
    Line line;
    if (eol == std::string::npos) {
      line.text = content.substr(pos);
      pos = content.size();
    } else {
      line.text = content.substr(pos, eol - pos);
      line.ending = "\n";
      pos = eol + 1;
    }
    if (!line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.ending = "\r" + line.ending;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// The section's name when the line is a section header.
std::optional<std::string> SectionName(const std::string& line) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// The entry's key and value when the line is an entry.
bool SplitEntry(const std::string& line, std::string& key, std::string& value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  const std::size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

enum class ReadResult { kOk, kMissing, kFailed };

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's text without a byte order mark (as Windows editors save INI
// files); bom says whether it had one, so that a rewrite keeps it.
ReadResult ReadIniFile(const std::string& path, std::string& content, bool& bom) {
  std::vector<unsigned char> bytes;
  const shelfkey::Status r = shelfkey::files::ReadWholeFile(path, bytes);
  if (!r.ok()) {
    return r.code() == shelfkey::Status::Code::kNotFound && r.systemError() == ENOENT ? ReadResult::kMissing
                                                                                      : ReadResult::kFailed;
  }
  content.assign(bytes.begin(), bytes.end());
  bom = content.starts_with(kByteOrderMark);
  if (bom) content.erase(0, kByteOrderMark.size());
  return ReadResult::kOk;
}

}  // namespace

std::string LinuxProgramFile::ModulePath() const { return shelfkey::paths::ProgramFile(); }

std::string LinuxProgramFile::FileTitle(const std::string& path) const {
  const std::size_t sep = path.rfind('/');
  return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::optional<std::string> LinuxProgramFile::ProductVersion() const { return std::string(CUTTER_VERSION); }

IniProfileStore::IniProfileStore(std::string folder) : folder_(std::move(folder)) {}

std::string IniProfileStore::DefaultFolder() { return shelfkey::paths::SettingsFolder(); }

std::optional<std::string> IniProfileStore::Find(const std::string& section, const std::string& entry,
                                                 const std::string& file) const {
  std::string content;
  bool bom = false;
  if (ReadIniFile(folder_ + "/" + file, content, bom) != ReadResult::kOk) return std::nullopt;
  bool inSection = false;
  for (const Line& line : SplitLines(content)) {
    if (auto name = SectionName(line.text)) {
      inSection = SameName(*name, section);
      continue;
    }
    std::string key, value;
    if (inSection && SplitEntry(line.text, key, value) && SameName(key, entry)) return value;
  }
  return std::nullopt;
}

int IniProfileStore::ReadInt(const std::string& section, const std::string& entry, int def,
                             const std::string& file) {
  const std::optional<std::string> found = Find(section, entry, file);
  if (!found) return def;
  // The number at the start of the value; none there gives the default.
  const char* start = found->c_str();
  const char* digits = start + ((*start == '-' || *start == '+') ? 1 : 0);
  if (*digits < '0' || *digits > '9') return def;
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(start, &end, 10);
  if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return def;
  return static_cast<int>(n);
}

std::string IniProfileStore::ReadString(const std::string& section, const std::string& entry,
                                        const std::string& def, const std::string& file) {
  return Find(section, entry, file).value_or(def);
}

bool IniProfileStore::WriteString(const std::string& section, const std::string& entry,
                                  const std::string& value, const std::string& file) {
  const std::string path = folder_ + "/" + file;
  std::string content;
  bool bom = false;
  const ReadResult read = ReadIniFile(path, content, bom);
  // A file that exists but cannot be read is left alone rather than replaced.
  if (read == ReadResult::kFailed) return false;

  std::vector<Line> lines = SplitLines(content);
  const std::string ending = !lines.empty() && lines.front().ending == "\r\n" ? "\r\n" : "\n";
  const std::string newEntry = entry + "=" + value;
  std::size_t sectionEnd = std::string::npos;  // where a new entry of the section goes
  bool inSection = false, done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    if (auto name = SectionName(lines[i].text)) {
      if (inSection) break;
      inSection = SameName(*name, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    std::string key, old;
    if (SplitEntry(lines[i].text, key, old)) {
      if (SameName(key, entry)) {
        lines[i].text = newEntry;
        done = true;
      }
      sectionEnd = i + 1;
    }
  }
  if (!done) {
    if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;
    if (sectionEnd == std::string::npos) {
      if (!lines.empty() && !Trim(lines.back().text).empty()) lines.push_back({"", ending});
      lines.push_back({"[" + section + "]", ending});
      lines.push_back({newEntry, ending});
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), Line{newEntry, ending});
    }
  }
  std::string updated = bom ? std::string(kByteOrderMark) : std::string();
  for (const Line& line : lines) updated += line.text + line.ending;

  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // A file in a folder that the user may not write is still rewritten, in place.
  return shelfkey::files::ReplaceFile(path, updated, {.inPlaceFallback = true}).ok();
}

DlLibraries::DlLibraries(std::string programFolder) : programFolder_(std::move(programFolder)) {}

std::string DlLibraries::PlatformName(const std::string& name) {
  std::string stem = name;
  if (stem.size() > 4 && SameName(stem.substr(stem.size() - 4), ".dll")) stem.resize(stem.size() - 4);
  return "lib" + stem + ".so";
}

LibraryHandle DlLibraries::Load(const std::string& name) {
  const std::string file = PlatformName(name);
  // Beside the program first, then where the system looks; why neither
  // loads is not the dialog's to say (it says that the engine is missing).
  shelfkey::dynlib::Handle handle = nullptr;
  if (!programFolder_.empty() && shelfkey::dynlib::Open(shelfkey::paths::Join(programFolder_, file), handle).ok()) {
    return handle;
  }
  (void)shelfkey::dynlib::Open(file, handle);
  return handle;
}

ProcAddress DlLibraries::Find(LibraryHandle library, const std::string& name) {
  return shelfkey::dynlib::Symbol(library, name.c_str());
}

void DlLibraries::Free(LibraryHandle library) { shelfkey::dynlib::Close(library); }

ProcessHelpViewer::ProcessHelpViewer(std::string viewerPath) : viewerPath_(std::move(viewerPath)) {}

bool ProcessHelpViewer::ShowTopic(const std::string& helpFile, unsigned context) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%X", context);
  return QProcess::startDetached(QString::fromStdString(viewerPath_),
                                 {QString::fromStdString(helpFile), QStringLiteral("--context"),
                                  QString::fromLatin1(hex)});
}

}  // namespace cutter::platform
