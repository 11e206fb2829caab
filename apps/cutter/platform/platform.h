// The program's seam to its platform: small interfaces that the program's
// logic calls, each named for what it does. Implementations hold no logic of
// the program; they only carry each call to the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"

namespace cutter::platform {

// The program's own executable file.
class ProgramFile {
 public:
  virtual ~ProgramFile() = default;
  // Full path of the running executable.
  virtual std::string ModulePath() const = 0;
  // The file name of path as the system shows it to the user.
  virtual std::string FileTitle(const std::string& path) const = 0;
  // The product version text of the program's file, if it has one.
  virtual std::optional<std::string> ProductVersion() const = 0;
};

// The program's resources: strings by number, the icon.
using IconHandle = const void*;
class Resources {
 public:
  virtual ~Resources() = default;
  virtual std::string String(unsigned id) const = 0;
  virtual IconHandle Icon(int id) const = 0;
};

// Private profile (INI) files, named without a folder.
class ProfileStore {
 public:
  virtual ~ProfileStore() = default;
  // The entry's value as a signed decimal number, or def when the file, the
  // section or the entry is missing or the value does not start with a number.
  virtual int ReadInt(const std::string& section, const std::string& entry, int def,
                      const std::string& file) = 0;
  // The entry's text, or def when the file, the section or the entry is missing.
  virtual std::string ReadString(const std::string& section, const std::string& entry, const std::string& def,
                                 const std::string& file) = 0;
  // Stores the entry, creating the file and section as needed and keeping
  // everything else in the file. False when it could not be written.
  virtual bool WriteString(const std::string& section, const std::string& entry,
                           const std::string& value, const std::string& file) = 0;
};

// Modal message boxes with an OK button and the exclamation icon.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  virtual void Show(const std::string& text, const std::string& caption) = 0;
};

// The help viewer.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  // Starts the viewer on a help file's topic; false when it cannot be started.
  virtual bool ShowTopic(const std::string& helpFile, unsigned context) = 0;
};

// Dynamic libraries.
using LibraryHandle = void*;
using ProcAddress = void*;
class Libraries {
 public:
  virtual ~Libraries() = default;
  // Loads a library by its bare file name; null when it cannot be loaded.
  virtual LibraryHandle Load(const std::string& name) = 0;
  // The library's export of that exact name, or null.
  virtual ProcAddress Find(LibraryHandle library, const std::string& name) = 0;
  virtual void Free(LibraryHandle library) = 0;
};

// The shelf list of the dialog's panel: where a heading's call number falls
// among the library's, asked off the user-interface thread.
struct ShelfQuery {
  std::uint64_t serial = 0;  // given back with the answer, so that a late one is known
  std::string source;        // a store, a MARC or text file, or a catalogue; empty: none
  std::string classText, heading, title;
  std::string tableCutter;   // the table's number for the heading
  bool lc = true;            // an LC call number; else Dewey with an author mark
};
struct ShelfRow {
  enum class Mark { kShelf, kProposal, kTaken, kAuthor };
  Mark mark = Mark::kShelf;  // the proposal; the table's number, held by another; the author's own work
  std::string callNumber, heading, title;
};
struct ShelfAnswer {
  std::uint64_t serial = 0;
  std::string callNumber;  // the proposal; empty when there is none
  std::string basis;       // table, fitted, author, edition; empty without a shelf list
  std::vector<ShelfRow> rows;
  std::string message;     // what the user should know: why there is no proposal, a note
};
class ShelfLists {
 public:
  virtual ~ShelfLists() = default;
  // answer runs on the user-interface thread, at once or later; a later
  // query may be answered first, and an earlier one not at all.
  virtual void Ask(const ShelfQuery& query, std::function<void(const ShelfAnswer&)> answer) = 0;
};

// Spine labels: the sheets of labels that a label can be printed on, and a
// call number's label saved as a PDF at a place on one.
struct LabelSheet {
  std::string name, description;  // "avery-5160"; what the file dialog shows
  int places = 0;                 // labels on a sheet
};
class LabelPrinter {
 public:
  virtual ~LabelPrinter() = default;
  virtual std::vector<LabelSheet> Sheets() const = 0;
  // The label of callNumber at place (from 1, across then down) on sheet
  // (an index of Sheets()), written to path: Ok, or why it was not.
  virtual shelfkey::Status Save(const std::string& callNumber, std::size_t sheet, int place,
                                const std::string& path) = 0;
};

struct Platform {
  ProgramFile& program;
  Resources& resources;
  ProfileStore& profiles;
  MessageBoxes& messages;
  HelpViewer& help;
  Libraries& libraries;
  ShelfLists* shelves = nullptr;  // none in a build without shelf lists
  LabelPrinter* labels = nullptr;  // none in a build without spine labels
};

// The main dialog's window, as the dialog's logic sees it. Text is UTF-8;
// positions count characters (code points) from 0.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // Whether the window has a control with this number.
  virtual bool HasControl(int id) const = 0;
  virtual std::string GetText(int id) const = 0;
  // Replaces the whole text; afterwards the selection is empty at position 0.
  // On the heading field the change notification reaches the dialog before
  // this returns.
  virtual void SetText(int id, const std::string& text) = 0;
  virtual bool IsChecked(int id) const = 0;
  // Checks or unchecks a radio button without a click notification.
  virtual void SetChecked(int id, bool checked) = 0;
  virtual std::pair<int, int> GetSel(int id) const = 0;
  // end -1 selects to the end of the text.
  virtual void SetSel(int id, int start, int end) = 0;
  virtual void ScrollCaret(int id) = 0;
  // Copies the field's selection to the clipboard; nothing when it is empty.
  virtual void Copy(int id) = 0;
  // Replaces the field's selection with the clipboard's text, as the field's
  // own paste command does, and notifies the change.
  virtual void Paste(int id) = 0;
  virtual std::string GetTitle() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetIcon(bool big, IconHandle icon) = 0;
  virtual void ShowControl(int id, bool shown) = 0;
  // A control that the user can use, or one shown greyed that takes no input.
  virtual void EnableControl(int id, bool enabled) = 0;
  // The control with the keyboard focus (0: none of the dialog's), and
  // moving the focus to a control.
  virtual int FocusedControl() const = 0;
  virtual void FocusControl(int id) = 0;
  // Ends the modal run with this result.
  virtual void EndDialog(int result) = 0;
  // The shelf-list panel: the window with or without it (the dialog moves
  // the focus out of it first).
  virtual void ShowPanel(bool shown) = 0;
  // The rows of a list control, in order.
  virtual void SetRows(int id, const std::vector<ShelfRow>& rows) = 0;
  // A file that the user chooses to open, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const std::string& title, const std::string& current) = 0;
  // A file that the user chooses to save to, with the index of the file type
  // chosen among types (each "description (*.ext)"), or nothing when
  // cancelled. The dialog asks before a file is replaced.
  struct SaveChoice {
    std::string path;
    int type = 0;
  };
  virtual std::optional<SaveChoice> ChooseSaveFile(const std::string& title, const std::string& current,
                                                   const std::vector<std::string>& types, int type) = 0;
  // Opens a document in the program that the desktop opens its kind with;
  // false where there is none.
  virtual bool OpenDocument(const std::string& path) = 0;
};

}  // namespace cutter::platform
