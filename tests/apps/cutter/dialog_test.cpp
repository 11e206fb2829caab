/*
 * Drives the Cutter dialog through its handlers against a fake platform and a fake view, and
 * checks the events, settings, engine calls and field contents that each step produces. Three
 * engine functions take the place of the library's exports and append every call to g_calls, so a
 * test can assert which table and file a computation reached. DialogTest builds the application,
 * registers those exports under the library's name, and opens and closes the dialog in the order
 * of a modal run: construct, attach a view, OnInitDialog, then OnOK or OnCancel, then OnDestroy.
 * ShelfPanelTest adds helpers for the shelf-list panel, whose questions the tests answer by hand
 * through the fake shelves.
 */
#include "CutterDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "CutterApp.h"
#include "fakes.h"

namespace cutter {
namespace {

using testing::FakePlatform;
using testing::FakeView;

// Engine stand-ins that record every call and answer with the table and the
// first characters of the heading.
std::vector<std::string> g_calls;

// Writes at most 32 bytes including the terminator and keeps at most 20 characters of the heading,
// so "Smith" gives "C:Smith". The "C:" prefix lets a test tell this table's result from the "S:"
// one.
int FakeCut4Fig(const char* file, const char* heading, char* out) {
  g_calls.push_back(std::string("cut4fig ") + file + " " + heading);
  return std::snprintf(out, 32, "C:%.20s", heading);
}
// Same as FakeCut4Fig, but with an "S:" prefix so a result shows that this table was used.
int FakeCs4Fig(const char* file, const char* heading, char* out) {
  g_calls.push_back(std::string("cs4fig ") + file + " " + heading);
  return std::snprintf(out, 32, "S:%.20s", heading);
}

// The newer entry point: LC Cutters of UTF-8 headings, "--" filing under nothing.
int FakeShelfkeyCutter(int scheme, const char* file, const char* heading, char* out, std::size_t capacity) {
  // A null table file is logged as "null", which is how the tests see that the LC path passes no
  // file.
  g_calls.push_back("lc " + std::to_string(scheme) + " " + (file != nullptr ? file : "null") + " " + heading);
  // For "--" this returns the nothing-to-file code and leaves out untouched, so the dialog's
  // empty-number path can be reached.
  if (std::strcmp(heading, "--") == 0) return SHELFKEY_NOTHING_TO_FILE;
  return std::snprintf(out, capacity, ".L:%.20s", heading);
}

// Turns a function pointer into the platform's procedure-address type by copying its bytes, which
// is the form the fake library table stores exports in. The static_assert stops the build wherever
// the two sizes differ, because a partial copy would not give a usable address.
template <class Function>
platform::ProcAddress Address(Function fn) {
  platform::ProcAddress p;
  static_assert(sizeof p == sizeof fn);
  std::memcpy(&p, &fn, sizeof p);
  return p;
}

class DialogTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order (fake_, seam_, app_), so seam_ is taken from an
  // already built fake_ before app_ receives it.
  DialogTest() : seam_(fake_.Seam()), app_(seam_) {
    // g_calls is global and outlives each test, so it is emptied for every new fixture.
    g_calls.clear();
    // All three exports are registered before any dialog opens, so each test starts from a fully
    // bound engine unless it replaces this table first.
    fake_.libraries.libraries["Shelfkey.DLL"] = {{"GetCut4FigVB", Address(FakeCut4Fig)},
                                                  {"GetCs4FigVB", Address(FakeCs4Fig)},
                                                  {"shelfkey_cutter", Address(FakeShelfkeyCutter)}};
    app_.InitApplication();
  }

  // Opens the dialog as the modal run does.
  void Open() {
    // The view receives the dialog's events in fake_.events, so it is attached before OnInitDialog
    // records the first transfer.
    dlg_ = std::make_unique<CCutterDlg>(app_);
    view_ = std::make_unique<FakeView>(*dlg_);
    view_->events = &fake_.events;
    dlg_->OnInitDialog();
    // Drops what opening logged, so each test sees only the events and engine calls that its own
    // actions cause.
    fake_.events.clear();
    g_calls.clear();
  }
  // Closes it: the modal run ends, then the window is destroyed.
  void Close(bool enter = false) {
    // The closing handler runs before OnDestroy, as in a real window;
    // EveryWayOfClosingStoresTheTableType checks that this gives the type write first and the
    // library's release second.
    if (enter) {
      dlg_->OnOK();
    } else {
      dlg_->OnCancel();
    }
    dlg_->OnDestroy();
    // The view was built from the dialog, so it is released first and never outlives it.
    view_.reset();
    dlg_.reset();
  }
  // at() is used rather than operator[] so that reading a missing control fails the test instead
  // of quietly creating an empty one.
  std::string Text() const { return view_->controls.at(IDC_TEXT).text; }
  std::string Shown() const { return view_->controls.at(IDC_CUTTER).text; }
  bool Checked(int id) const { return view_->controls.at(id).checked; }

  FakePlatform fake_;
  platform::Platform seam_;
  CCutterApp app_;
  std::unique_ptr<CCutterDlg> dlg_;
  std::unique_ptr<FakeView> view_;
};

TEST_F(DialogTest, InitialisesInOrder) {
  // Storing type 1 makes the second check transfer differ from the first, which shows that the
  // stored value reached the buttons.
  fake_.profiles.values["Cutter.INI|Settings|Type"] = "1";
  dlg_ = std::make_unique<CCutterDlg>(app_);
  view_ = std::make_unique<FakeView>(*dlg_);
  view_->events = &fake_.events;
  EXPECT_TRUE(dlg_->OnInitDialog());
  // The check events appear twice: first for the default type 0, before any setting is read, then
  // for the stored 1 after the settings are read. The third button is off both times.
  const std::vector<std::string> expected = {
      "check 1000 on", "check 1001 off", "check 1006 off",  // the dialog's own transfer, type still 0
      "read Cutter.INI Settings Type",                      // the stored type
      "read Cutter.INI Settings ShelfPanel", "read Cutter.INI Settings ShelfClass",
      "read Cutter.INI Settings ShelfList",                 // the shelf-list panel's
      "read Cutter.INI Settings LabelSheet", "read Cutter.INI Settings LabelPlace",
      "read Cutter.INI Settings LabelFile",                 // the label's
      "check 1000 off", "check 1001 on", "check 1006 off",  // shown
      "panel off",
      "icon big", "icon small",
      "load Shelfkey.DLL",
      "version",
      "title Merex Tolan Cutter Program v1.10.6",
  };
  // The whole list is compared, so any extra, missing or reordered event fails.
  EXPECT_EQ(fake_.events, expected);
  EXPECT_TRUE(view_->controls.at(ID_HELP).shown);
  EXPECT_EQ(view_->icons.front().second, &fake_.resources.icon);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(g_calls.empty()) << "nothing is computed before the first change";
}

// The caption pads the version to three parts: no version gives "v..", "7" gives "v7..", "1.10"
// gives "v1.10.", and four parts are shown as given.
TEST_F(DialogTest, CaptionCarriesTheVersion) {
  struct Case {
    std::optional<std::string> version;
    const char* title;
  } cases[] = {
      {"1.10.6", "Merex Tolan Cutter Program v1.10.6"},
      {std::nullopt, "Merex Tolan Cutter Program v.."},
      {"2.0.1.7", "Merex Tolan Cutter Program v2.0.1.7"},
      {"1.10", "Merex Tolan Cutter Program v1.10."},
      {"7", "Merex Tolan Cutter Program v7.."},
  };
  for (const Case& c : cases) {
    // The version is set before Open because the caption is built during OnInitDialog.
    fake_.program.version = c.version;
    Open();
    EXPECT_EQ(view_->title, c.title);
    Close();
  }
}

TEST_F(DialogTest, TableTypeIsStoredAndShown) {
  struct Case {
    std::optional<const char*> stored;
    bool cut4fig, cs4fig, lc;
    const char* table;   // the table the computation uses
    const char* closed;  // what closing untouched stores
  } cases[] = {
      {std::nullopt, true, false, false, "cut4fig CUT4FIG.IDX", "0"},
      {"0", true, false, false, "cut4fig CUT4FIG.IDX", "0"},
      {"1", false, true, false, "cs4fig CS4FIG.IDX", "1"},
      {"2", false, false, true, "lc 2 null", "2"},
      // Every other value keeps its meaning: no button, the Sanborn table.
      {"5", false, false, false, "cs4fig CS4FIG.IDX", "-1"},
      {"-1", false, false, false, "cs4fig CS4FIG.IDX", "-1"},
  };
  // Values outside 0 to 2 check no button, compute with the CS4FIG table and are saved back as -1,
  // so a stored "5" and a stored "-1" both close as "-1".
  for (const Case& c : cases) {
    fake_.profiles.values.clear();
    // With nothing stored, the dialog falls back to type 0.
    if (c.stored) fake_.profiles.values["Cutter.INI|Settings|Type"] = *c.stored;
    Open();
    EXPECT_EQ(Checked(IDC_TYPE_CUT4FIG), c.cut4fig);
    EXPECT_EQ(Checked(IDC_TYPE_CS4FIG), c.cs4fig);
    EXPECT_EQ(Checked(IDC_TYPE_LC), c.lc);
    // Typing a heading makes exactly one engine call, so the case's table string followed by the
    // heading must be the only entry.
    view_->Type("Smith");
    EXPECT_EQ(g_calls, std::vector<std::string>{std::string(c.table) + " Smith"});
    Close();
    // Closing without touching the buttons still writes the type.
    EXPECT_EQ(fake_.profiles.values["Cutter.INI|Settings|Type"], c.closed);
  }
}

TEST_F(DialogTest, EveryWayOfClosingStoresTheTableType) {
  // Closing with OnCancel and closing with OnOK must both save the clicked type.
  for (bool enter : {false, true}) {
    fake_.profiles.values.clear();
    Open();
    view_->Click(IDC_TYPE_CS4FIG);
    Close(enter);
    EXPECT_EQ(fake_.profiles.values["Cutter.INI|Settings|Type"], "1");
  }
  // Saving comes before unloading the engine.
  fake_.profiles.values.clear();
  Open();
  fake_.events.clear();
  Close();
  // Closing produces exactly two events: the type write, then the library's release.
  EXPECT_EQ(fake_.events, (std::vector<std::string>{"write Cutter.INI Settings Type=0", "free"}));
}

TEST_F(DialogTest, ClosingEndsTheModalRunWithItsResult) {
  Open();
  dlg_->OnOK();
  // ended holds the code that the modal run ends with.
  EXPECT_EQ(view_->ended, IDOK);
  Close();
  Open();
  dlg_->OnCancel();
  EXPECT_EQ(view_->ended, IDCANCEL);
  Close();
}

TEST_F(DialogTest, RadioButtonsRecompute) {
  Open();
  // With an empty heading, a click changes the type but calls no engine.
  view_->Click(IDC_TYPE_CS4FIG);  // empty text: nothing computed
  EXPECT_EQ(Shown(), "");
  EXPECT_TRUE(g_calls.empty());
  view_->Type("Smith");
  // Clicking the button that is already checked still recomputes, so the repeated click adds a
  // second identical call.
  view_->Click(IDC_TYPE_CUT4FIG);
  view_->Click(IDC_TYPE_CUT4FIG);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"cs4fig CS4FIG.IDX Smith", "cut4fig CUT4FIG.IDX Smith",
                                                "cut4fig CUT4FIG.IDX Smith"}));
  EXPECT_EQ(Shown(), "C:Smith");
  // With a stored 5 neither button shows; a click ends that state.
  Close();
  // A stored 5 leaves no button checked. A click replaces the out-of-range value, so 0 is saved
  // instead of -1.
  fake_.profiles.values["Cutter.INI|Settings|Type"] = "5";
  Open();
  view_->Click(IDC_TYPE_CUT4FIG);
  Close();
  EXPECT_EQ(fake_.profiles.values["Cutter.INI|Settings|Type"], "0");
}

TEST_F(DialogTest, TextChangePipeline) {
  struct Case {
    const char* typed;
    const char* text;   // the heading field afterwards
    const char* shown;  // the Cutter number field afterwards
    int writes;         // rewrites of the heading field
  } cases[] = {
      {"Smith", "Smith", "C:Smith", 0},
      {"Smith, John $b Jr.", "Smith, John Jr.", "C:Smith, John Jr.", 1},
      {"Smith$b Jones", "Smith$b Jones", "C:Smith$b Jones", 0},
      {"Smith $bJones", "Smith $bJones", "C:Smith $bJones", 0},
      {"Smith $B Jones", "Smith $B Jones", "C:Smith $B Jones", 0},
      {" $b Smith", " Smith", "C: Smith", 1},
      {"Smith $b ", "Smith ", "C:Smith ", 1},
      {" $b ", " ", "C: ", 1},
      {" $b $b ", " ", "C: ", 1},
      {"Smith $b Jones $b Brown", "Smith Jones Brown", "C:Smith Jones Brown", 1},
      {"Smith \xC3\x9F" "b Jones", "Smith Jones", "C:Smith Jones", 1},
      {"A $b B \xC3\x9F" "b C", "A B C", "C:A B C", 1},
      {" \xC3\x9F" "b $b \xC3\x9F" "b ", " ", "C: ", 1},
      {"Smith,\r\nJohn\tJr.", "Smith, John Jr.", "C:Smith, John Jr.", 1},
      {"Line\none\rtwo\r\n", "Line one two ", "C:Line one two ", 1},
      {"Dvo\xC5\x99\xC3\xA1k", "Dvo\xC5\x99\xC3\xA1k", "C:Dvo\xE9r\xE2" "ak", 0},
  };
  // The cases pin down the rules. A marker of space, "$b", space becomes one space, and so does
  // the two-byte sequence followed by "b" in the same position; markers without both spaces, or
  // with an upper-case B, stay. Replacement repeats, so " $b $b " ends as " ". CR, LF, CRLF and
  // tab each become one space. The last case keeps UTF-8 in the field while the shown number
  // echoes the bytes the engine received, which differ from what was typed.
  for (const Case& c : cases) {
    Open();
    view_->Type(c.typed);
    EXPECT_EQ(Text(), c.text) << c.typed;
    EXPECT_EQ(Shown(), c.shown) << c.typed;
    // writes counts rewrites of the heading field, so text that the rules leave alone is never
    // rewritten.
    EXPECT_EQ(view_->textWrites.size(), static_cast<std::size_t>(c.writes)) << c.typed;
    // Rewriting the field must not cause a second computation.
    EXPECT_EQ(g_calls.size(), 1u) << "one engine call per change: " << c.typed;
    Close();
  }
}

TEST_F(DialogTest, DeletingTheTextClearsTheNumberWithoutTheEngine) {
  Open();
  view_->Type("S");
  EXPECT_EQ(Shown(), "C:S");
  g_calls.clear();
  view_->controls.at(IDC_TEXT).selStart = 0;
  view_->Type("");
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Shown(), "");
  // An empty heading clears the number field directly, with no engine call.
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DialogTest, CaretStaysWhereTheUserTypes) {
  Open();
  view_->Type("Smith $b");
  // The marker counts only once its trailing space is typed; "Smith $b" alone stays as typed.
  view_->Type(" ");  // completes the marker
  EXPECT_EQ(Text(), "Smith ");
  // After " $b " shrinks to " ", the caret sits after the kept space: "Smith " is 6 bytes, so the
  // selection is (6, 6).
  EXPECT_EQ(view_->GetSel(IDC_TEXT), (std::pair<int, int>{6, 6}));
  view_->Type("Jones");
  EXPECT_EQ(Text(), "Smith Jones");
  // A marker completed in the middle of the text.
  view_->SetText(IDC_TEXT, "Ann $bLee");
  view_->SetSel(IDC_TEXT, 6, 6);
  view_->Type(" ");
  EXPECT_EQ(Text(), "Ann Lee");
  // Typing a space at 6 in "Ann $bLee" gives "Ann $b Lee" with the caret at 7. The marker at bytes
  // 3 to 6 shrinks by three bytes to one space, so the caret moves back to 4.
  EXPECT_EQ(view_->GetSel(IDC_TEXT), (std::pair<int, int>{4, 4}));
}

// Every command reaches the handler that the message map names; ID_HELP goes
// on to the application; anything else is left to the window.
TEST_F(DialogTest, CommandsRouteAsTheMessageMapSays) {
  Open();
  view_->Type("Smith");
  view_->clipboard.reset();
  EXPECT_TRUE(dlg_->OnCommand(IDC_COPY_CUTTER, kButtonClicked));
  EXPECT_EQ(view_->clipboard, "C:Smith");

  // The selection 0 to -1 covers the whole heading, so the paste replaces it.
  view_->SetSel(IDC_TEXT, 0, -1);
  view_->clipboard = "Jones";
  EXPECT_TRUE(dlg_->OnCommand(IDC_PASTE_TEXT, kButtonClicked));
  EXPECT_EQ(Text(), "Jones");
  EXPECT_EQ(Shown(), "C:Jones");

  // OnCommand only dispatches, so the check state that the handler reads is set directly first.
  view_->controls.at(IDC_TYPE_CUT4FIG).checked = false;
  view_->controls.at(IDC_TYPE_CS4FIG).checked = true;
  EXPECT_TRUE(dlg_->OnCommand(IDC_TYPE_CS4FIG, kButtonClicked));
  EXPECT_EQ(Shown(), "S:Jones");
  // The control's text is changed without a notification; the kEditChanged command then makes the
  // dialog read it.
  view_->controls.at(IDC_TEXT).text = "Brown";
  EXPECT_TRUE(dlg_->OnCommand(IDC_TEXT, kEditChanged));
  EXPECT_EQ(Shown(), "S:Brown");

  EXPECT_TRUE(dlg_->OnCommand(ID_HELP, kButtonClicked));
  // Help answers both a button click and an accelerator, and each reaches the help fake once.
  EXPECT_TRUE(dlg_->OnCommand(ID_HELP, kAcceleratorCommand));
  EXPECT_EQ(fake_.help.calls.size(), 2u);

  // Not in the map: left to the window.
  EXPECT_FALSE(dlg_->OnCommand(IDC_TEXT, kButtonClicked));
  EXPECT_FALSE(dlg_->OnCommand(IDC_COPY_CUTTER, kEditChanged));
  EXPECT_FALSE(dlg_->OnCommand(IDC_CUTTER, kEditChanged));
  EXPECT_FALSE(dlg_->OnCommand(4242, kButtonClicked));
  // Commands outside the map leave the number and the modal run untouched.
  EXPECT_EQ(Shown(), "S:Brown");
  EXPECT_FALSE(view_->ended);

  // IDCANCEL is mapped and ends the run with its own code.
  EXPECT_TRUE(dlg_->OnCommand(IDCANCEL, kButtonClicked));
  EXPECT_EQ(view_->ended, IDCANCEL);
}

TEST_F(DialogTest, EnterIsTheOkCommand) {
  Open();
  // Enter arrives as an accelerator command for IDOK and ends the run like the OK button.
  EXPECT_TRUE(dlg_->OnCommand(IDOK, kAcceleratorCommand));
  EXPECT_EQ(view_->ended, IDOK);
}

TEST_F(DialogTest, CopyCutterRule) {
  Open();
  view_->Type("Smith");
  view_->clipboard = "before";
  dlg_->OnCopyCutter();  // right after a computation: the whole number
  EXPECT_EQ(view_->clipboard, "C:Smith");
  // The selection from 2 to 5 in "C:Smith" covers "Smi".
  view_->SetSel(IDC_CUTTER, 2, 5);
  dlg_->OnCopyCutter();
  EXPECT_EQ(view_->clipboard, "Smi");
  view_->clipboard = "before";
  view_->SetSel(IDC_CUTTER, 3, 3);
  dlg_->OnCopyCutter();
  EXPECT_EQ(view_->clipboard, "before") << "a caret without a selection copies nothing";
  view_->SetText(IDC_CUTTER, "");
  dlg_->OnCopyCutter();
  EXPECT_EQ(view_->clipboard, "before") << "an empty field copies nothing";
  // Text typed into the number field stays until the next computation.
  view_->SetText(IDC_CUTTER, "mine");
  // Typing in the heading recomputes and overwrites whatever was typed into the number field:
  // "Smith" plus "s" gives "C:Smiths".
  view_->Type("s");
  EXPECT_EQ(Shown(), "C:Smiths");
}

TEST_F(DialogTest, PasteReplacesTheSelection) {
  Open();
  view_->Type("Smith, John");
  // The selection from 7 to 11 covers the last four characters. The pasted text goes through the
  // same marker rule, so its " $b " collapses to one space.
  view_->SetSel(IDC_TEXT, 7, 11);
  view_->clipboard = "Jane $b Jr.";
  dlg_->OnPasteText();
  EXPECT_EQ(Text(), "Smith, Jane Jr.");
  EXPECT_EQ(Shown(), "C:Smith, Jane Jr.");
}

TEST_F(DialogTest, MissingControlsDoNothing) {
  Open();
  view_->Type("Smith");
  // Each handler looks up its controls and returns early when one is gone, with no engine call.
  view_->controls.erase(IDC_CUTTER);
  g_calls.clear();
  dlg_->OnChangeText();
  dlg_->OnCopyCutter();
  EXPECT_TRUE(g_calls.empty());
  view_->controls.erase(IDC_TEXT);
  dlg_->OnPasteText();
  dlg_->OnTableType();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(DialogTest, EngineBinding) {
  struct Case {
    const char* what;
    std::map<std::string, platform::ProcAddress> exports;  // none: no library
    bool present;
    const char* message;  // nullptr: none
    bool computes;
    bool lc;  // the LC button can be used, and computes
    bool freed;
  } cases[] = {
      {"bound",
       {{"GetCut4FigVB", Address(FakeCut4Fig)},
        {"GetCs4FigVB", Address(FakeCs4Fig)},
        {"shelfkey_cutter", Address(FakeShelfkeyCutter)}},
       true, nullptr, true, true, true},
      // An engine from before the LC table: no message, the LC button disabled.
      {"the classic pair alone", {{"GetCut4FigVB", Address(FakeCut4Fig)}, {"GetCs4FigVB", Address(FakeCs4Fig)}},
       true, nullptr, true, false, true},
      {"only GetCut4FigVB", {{"GetCut4FigVB", Address(FakeCut4Fig)}}, true,
       "The Cutter functions could not be found in the DLL.  The application will not run correctly.", false,
       false, true},
      {"no entry points", {}, true,
       "The Cutter functions could not be found in the DLL.  The application will not run correctly.", false,
       false, true},
      {"no library", {}, false,
       "The Shelfkey.DLL failed to load.  The application will not run correctly.  Please reinstall the "
       "application.",
       false, false, false},
  };
  for (const Case& c : cases) {
    fake_.libraries.libraries.clear();
    fake_.libraries.log.clear();
    fake_.messages.shown.clear();
    // Leaving the library out of the table makes the fake report a failed load.
    if (c.present) fake_.libraries.libraries["Shelfkey.DLL"] = c.exports;
    Open();
    // A missing export from the classic pair gives the functions message. Missing only the newer
    // export gives no message and just disables the LC button.
    if (c.message != nullptr) {
      ASSERT_EQ(fake_.messages.shown.size(), 1u) << c.what;
      EXPECT_EQ(fake_.messages.shown[0].first, c.message);
      EXPECT_EQ(fake_.messages.shown[0].second, "Cutter");
    } else {
      EXPECT_TRUE(fake_.messages.shown.empty()) << c.what;
    }
    if (c.present) {
      // Both look-ups are made, whatever the first one gives.
      EXPECT_EQ(fake_.libraries.log, (std::vector<std::string>{"load Shelfkey.DLL", "find GetCut4FigVB",
                                                                "find GetCs4FigVB", "find shelfkey_cutter"}));
    }
    EXPECT_EQ(view_->controls.at(IDC_TYPE_LC).enabled, c.lc) << c.what;
    for (int radio : {IDC_TYPE_CUT4FIG, IDC_TYPE_CS4FIG, IDC_TYPE_LC}) {
      // For each button, a heading is typed. The number is empty exactly when that table cannot
      // compute: LC needs the newer export, and the other two need both classic exports.
      view_->Click(radio);
      view_->Type("x");
      EXPECT_EQ(Shown().empty(), radio == IDC_TYPE_LC ? !c.lc : !c.computes) << c.what;
    }
    fake_.libraries.log.clear();
    Close();
    // A library that loaded is freed once on close, even when its functions are missing; one that
    // never loaded is not freed.
    EXPECT_EQ(fake_.libraries.log, c.freed ? std::vector<std::string>{"free"} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(fake_.messages.shown.size(), c.message ? 1u : 0u) << "shown once: " << c.what;
  }
}

// The LC table: the newer entry point with scheme 2, no table file, the
// heading as UTF-8; the number shown and copied as the engine gives it.
TEST_F(DialogTest, TheLcTable) {
  Open();
  view_->Click(IDC_TYPE_LC);
  view_->Type("\xC5\x81\xC3\xB3" "d\xC5\xBA");
  // LC calls pass scheme 2, a null file and the heading unchanged as UTF-8, unlike the four-figure
  // tables.
  EXPECT_EQ(g_calls, std::vector<std::string>{"lc 2 null \xC5\x81\xC3\xB3" "d\xC5\xBA"});
  EXPECT_EQ(Shown(), ".L:\xC5\x81\xC3\xB3" "d\xC5\xBA");
  dlg_->OnCopyCutter();
  EXPECT_EQ(view_->clipboard, Shown());
  // A heading with nothing to file under shows nothing.
  view_->controls.at(IDC_TEXT).selStart = 0;
  view_->controls.at(IDC_TEXT).selEnd = 99;
  view_->Type("--");
  EXPECT_EQ(Shown(), "");
  // Back to a four-figure table: its entry point, its file.
  g_calls.clear();
  view_->Click(IDC_TYPE_CUT4FIG);
  // Switching back recomputes the same heading with the four-figure table and its file.
  EXPECT_EQ(g_calls, std::vector<std::string>{"cut4fig CUT4FIG.IDX --"});
  // A long heading reaches the engine cut where a character ends: no half of Ł.
  g_calls.clear();
  view_->Click(IDC_TYPE_LC);
  // 258 single-byte characters plus one two-byte character make 260 bytes. A plain cut at 259
  // would split that last character, so it is dropped whole and 258 bytes reach the engine.
  std::string lengthy(258, 'a');
  lengthy += "\xC5\x81";
  dlg_->OnCommand(IDC_TYPE_LC, kButtonClicked);
  std::string result;
  // ComputeCutter is called directly with kTableLc so the 260-byte heading reaches it without
  // going through the field.
  dlg_->ComputeCutter(kTableLc, lengthy, result);
  EXPECT_EQ(g_calls.back(), "lc 2 null " + std::string(258, 'a'));
  Close();
  // Closing saves type 2 for the LC table.
  EXPECT_EQ(fake_.profiles.values["Cutter.INI|Settings|Type"], "2");
}

TEST_F(DialogTest, ComputeCutterBuffers) {
  Open();
  std::string result = "kept";
  // Type -1 computes with the CS4FIG table and overwrites whatever the result held.
  dlg_->ComputeCutter(-1, "Smith", result);
  EXPECT_EQ(result, "S:Smith");
  EXPECT_EQ(g_calls.back(), "cs4fig CS4FIG.IDX Smith");
  // A heading of 259 bytes reaches the engine whole; a longer one is cut.
  const std::string h259(259, 'a'), h400(400, 'b');
  dlg_->ComputeCutter(0, h259, result);
  EXPECT_EQ(g_calls.back(), "cut4fig CUT4FIG.IDX " + h259);
  dlg_->ComputeCutter(0, h400, result);
  EXPECT_EQ(g_calls.back(), "cut4fig CUT4FIG.IDX " + std::string(259, 'b'));
  // Without the engine the result keeps what the caller passed.
  dlg_->getCs4Fig_ = nullptr;
  result = "kept";
  dlg_->ComputeCutter(0, "Smith", result);
  EXPECT_EQ(result, "kept");
}


// The shelf-list panel: its button, its questions, its answers, its settings.
class ShelfPanelTest : public DialogTest {
 protected:
  using Mark = platform::ShelfRow::Mark;
  std::string Field(int id) const { return view_->controls.at(id).text; }
  const std::vector<testing::FakeShelves::Asked>& Asked() const { return fake_.shelves.asked; }
  // Toggles only while the panel is hidden, so calling it again leaves the panel shown.
  void ShowPanel() {
    if (!view_->panel) dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  }
};

TEST_F(ShelfPanelTest, ItsButtonShowsAndHidesIt) {
  Open();
  EXPECT_TRUE(view_->controls.at(IDC_SHELF_TOGGLE).shown);
  EXPECT_FALSE(view_->panel);
  EXPECT_EQ(Field(IDC_SHELF_TOGGLE), "Shelf &List >>");
  view_->Type("Sadron");
  // Typing with the panel hidden sends no question to the shelves.
  EXPECT_TRUE(Asked().empty()) << "nothing is asked while the panel is hidden";
  dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  EXPECT_TRUE(view_->panel);
  EXPECT_EQ(Field(IDC_SHELF_TOGGLE), "Shelf &List <<");
  // No class yet: the table's number alone, and why.
  EXPECT_EQ(Field(IDC_CALL_NUMBER), "C:Sadron");
  EXPECT_EQ(Field(IDC_SHELF_STATUS), "Give the class to see where the number falls on the shelf.");
  EXPECT_TRUE(Asked().empty());
  // Hidden with the focus in one of its fields: the heading takes it; with
  // the focus outside the panel, the focus stays.
  view_->focused = IDC_SHELF_CLASS;
  dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  EXPECT_FALSE(view_->panel);
  EXPECT_EQ(view_->focused, IDC_TEXT);
  EXPECT_EQ(Field(IDC_SHELF_TOGGLE), "Shelf &List >>");
  // The panel is shown again, then hidden while the focus is on the toggle itself, which is
  // outside the panel's fields.
  dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  view_->focused = IDC_SHELF_TOGGLE;
  dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  EXPECT_EQ(view_->focused, IDC_SHELF_TOGGLE);
  Close();
}

TEST_F(ShelfPanelTest, EveryChangeAsksAgain) {
  Open();
  ShowPanel();
  EXPECT_EQ(Field(IDC_SHELF_STATUS), "Type a heading to see its call number.");
  // The class is trimmed before it is sent: " QA76.73 " arrives as "QA76.73".
  view_->TypeInto(IDC_SHELF_CLASS, " QA76.73 ");
  EXPECT_TRUE(Asked().empty()) << "no heading, no question";
  view_->Type("Sadron");
  ASSERT_EQ(Asked().size(), 1u);
  // A question shows the waiting status until its answer comes.
  EXPECT_EQ(Field(IDC_SHELF_STATUS), "Looking in the shelf list...");
  view_->Click(IDC_TYPE_LC);
  view_->TypeInto(IDC_SHELF_TITLE, "Gamma");
  view_->TypeInto(IDC_SHELF_SOURCE, "z3950://127.0.0.1:9999/books");
  // The class typed before the heading asked nothing. After that, the heading, the LC click, the
  // title, the source and the final typing each ask once: five questions.
  view_->Type(", P");
  ASSERT_EQ(Asked().size(), 5u);
  const platform::ShelfQuery& first = Asked()[0].query;
  EXPECT_EQ(first.heading, "Sadron");
  EXPECT_EQ(first.tableCutter, "C:Sadron");
  EXPECT_EQ(first.classText, "QA76.73");
  EXPECT_FALSE(first.lc) << "a four-figure table: a Dewey call number";
  const platform::ShelfQuery& last = Asked()[4].query;
  EXPECT_EQ(last.heading, "Sadron, P");
  EXPECT_EQ(last.tableCutter, ".L:Sadron, P");
  EXPECT_TRUE(last.lc);
  EXPECT_EQ(last.title, "Gamma");
  EXPECT_EQ(last.source, "z3950://127.0.0.1:9999/books");
  // Serials rise with each question, and answers are matched by them, which is how a late answer
  // is told apart from the latest.
  for (std::size_t i = 1; i < Asked().size(); ++i) EXPECT_GT(Asked()[i].query.serial, Asked()[i - 1].query.serial);

  // The latest answer is shown; one that comes late is not.
  platform::ShelfAnswer answer;
  answer.callNumber = "QA76.73.S23";
  answer.message = "The table's number.";
  answer.rows = {{Mark::kShelf, "QA76.73.R5", "Roe", "Alpha"},
                 {Mark::kProposal, "QA76.73.S23", "Sadron, P", "Gamma"},
                 {Mark::kTaken, "QA76.73.S25", "Sadler", "Beta"}};
  // Reply takes an index into Asked(). Answer 4 is the latest; the older 3 arrives afterwards and
  // is ignored.
  fake_.shelves.Reply(4, answer);
  platform::ShelfAnswer late;
  late.callNumber = "QA76.73.S2";
  fake_.shelves.Reply(3, late);
  EXPECT_EQ(Field(IDC_CALL_NUMBER), "QA76.73.S23");
  EXPECT_EQ(Field(IDC_SHELF_STATUS), "The table's number.");
  ASSERT_EQ(view_->rows.size(), 3u);
  EXPECT_EQ(view_->rows[1].mark, Mark::kProposal);

  // Emptying the heading clears the panel without asking.
  dlg_->OnCommand(IDC_TEXT, kEditChanged);
  view_->controls.at(IDC_TEXT).text.clear();
  dlg_->OnCommand(IDC_TEXT, kEditChanged);
  EXPECT_EQ(Field(IDC_CALL_NUMBER), "");
  EXPECT_TRUE(view_->rows.empty());
  const std::size_t asked = Asked().size();
  Close();
  fake_.shelves.Reply(asked - 1, answer);  // after the dialog has gone: nothing happens
}

TEST_F(ShelfPanelTest, CopyCallNumberAndOpenShelfList) {
  Open();
  ShowPanel();
  view_->TypeInto(IDC_SHELF_CLASS, "823.7");
  view_->TypeInto(IDC_SHELF_SOURCE, "/old/shelf.db");
  view_->Type("Scott");
  platform::ShelfAnswer answer;
  answer.callNumber = "823.7 Sco355g";
  // The last question is answered so that the call number field holds something to copy.
  fake_.shelves.Reply(Asked().size() - 1, answer);
  dlg_->OnCommand(IDC_COPY_CALL, kButtonClicked);
  EXPECT_EQ(view_->clipboard, "823.7 Sco355g");

  const std::size_t before = Asked().size();
  dlg_->OnCommand(IDC_OPEN_SHELF, kButtonClicked);  // cancelled
  ASSERT_EQ(view_->fileDialogs.size(), 1u);
  // The file dialog is titled "Open Shelf List" and opens at the current source.
  EXPECT_EQ(view_->fileDialogs[0], (std::pair<std::string, std::string>{"Open Shelf List", "/old/shelf.db"}));
  EXPECT_EQ(Field(IDC_SHELF_SOURCE), "/old/shelf.db");
  EXPECT_EQ(Asked().size(), before);
  // Choosing a file replaces the source and asks once with it.
  view_->chosenFile = "/new/shelf.mrc";
  dlg_->OnCommand(IDC_OPEN_SHELF, kButtonClicked);
  EXPECT_EQ(Field(IDC_SHELF_SOURCE), "/new/shelf.mrc");
  ASSERT_EQ(Asked().size(), before + 1);
  EXPECT_EQ(Asked().back().query.source, "/new/shelf.mrc");
  Close();
}

TEST_F(ShelfPanelTest, SettingsAreRememberedAndOnlyChangesWritten) {
  fake_.profiles.values["Cutter.INI|Settings|ShelfPanel"] = "1";
  fake_.profiles.values["Cutter.INI|Settings|ShelfClass"] = "PR4034";
  fake_.profiles.values["Cutter.INI|Settings|ShelfList"] = "/lib/shelf.db";
  Open();
  EXPECT_TRUE(view_->panel);
  EXPECT_EQ(Field(IDC_SHELF_CLASS), "PR4034");
  EXPECT_EQ(Field(IDC_SHELF_SOURCE), "/lib/shelf.db");
  EXPECT_TRUE(Asked().empty()) << "filling the fields asks nothing";
  Close();
  // Settings read at open and left unchanged are not written back; only the type is always
  // written.
  EXPECT_EQ(fake_.profiles.writes, std::vector<std::string>{"Cutter.INI|Settings|Type=0"});

  Open();
  view_->TypeInto(IDC_SHELF_CLASS, "PR4035");
  // Hiding the panel and changing the class each add one write; the unchanged shelf list is not
  // written.
  dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  fake_.profiles.writes.clear();
  Close();
  EXPECT_EQ(fake_.profiles.writes, (std::vector<std::string>{"Cutter.INI|Settings|Type=0",
                                                              "Cutter.INI|Settings|ShelfPanel=0",
                                                              "Cutter.INI|Settings|ShelfClass=PR4035"}));
}

TEST_F(ShelfPanelTest, SaveLabelPutsTheCallNumberAtItsPlaceOnTheSheetAndMovesOn) {
  using Saved = testing::FakeLabels::Saved;
  fake_.profiles.values["Cutter.INI|Settings|LabelPlace"] = "29";
  Open();
  ShowPanel();
  EXPECT_EQ(Field(IDC_LABEL_PLACE), "29");
  // The sheet field shows the sheet's number of places and its name. With no sheet stored, the
  // first sheet is used.
  EXPECT_EQ(Field(IDC_LABEL_SHEET), "of 30 on avery-5160");
  // No call number yet: said, and no file asked for.
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);
  ASSERT_EQ(fake_.messages.shown.size(), 1u);
  EXPECT_EQ(fake_.messages.shown[0].first,
            "There is no call number to label yet: type a heading and give its class.");
  EXPECT_TRUE(view_->saveDialogs.empty());

  view_->TypeInto(IDC_SHELF_CLASS, "QA76.73");
  view_->Type("Sadron");
  platform::ShelfAnswer answer;
  answer.callNumber = "QA76.73.S23";
  fake_.shelves.Reply(Asked().size() - 1, answer);
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);  // cancelled
  ASSERT_EQ(view_->saveDialogs.size(), 1u);
  EXPECT_EQ(view_->saveDialogs[0].title, "Save Label");
  EXPECT_EQ(view_->saveDialogs[0].types,
            (std::vector<std::string>{"Avery 5160 (Letter) (*.pdf)", "Avery L7651 (A4) (*.pdf)"}));
  // The file type index starts at the current sheet's position, here 0.
  EXPECT_EQ(view_->saveDialogs[0].type, 0);
  EXPECT_TRUE(fake_.labels.saved.empty());

  view_->chosenSave = platform::DialogView::SaveChoice{"/labels/one.pdf", 0};
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);
  // Two saves use places 29 and then 30. After 30, the last of 30 places, the field wraps to 1.
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);
  EXPECT_EQ(fake_.labels.saved, (std::vector<Saved>{{"QA76.73.S23", 0, 29, "/labels/one.pdf"},
                                                    {"QA76.73.S23", 0, 30, "/labels/one.pdf"}}));
  EXPECT_EQ(Field(IDC_LABEL_PLACE), "1") << "after the sheet's last place, a new sheet";
  EXPECT_EQ(Field(IDC_SHELF_STATUS), "The label of QA76.73.S23 is saved in /labels/one.pdf, at place 30 on avery-5160.");
  EXPECT_EQ(view_->opened, (std::vector<std::string>{"/labels/one.pdf", "/labels/one.pdf"}));
  EXPECT_EQ(view_->saveDialogs.back().current, "/labels/one.pdf") << "the file chosen last is offered";

  // Another sheet chosen in the file dialog: the place is checked against its own.
  view_->TypeInto(IDC_LABEL_PLACE, "66");
  // Choosing type 1 in the save dialog selects the 65-place sheet, so place 66 is refused without
  // saving, while the sheet field still switches.
  view_->chosenSave = platform::DialogView::SaveChoice{"/labels/a4.pdf", 1};
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);
  EXPECT_EQ(fake_.messages.shown.back().first, "The label's place on the sheet is a number from 1 to 65.");
  EXPECT_EQ(fake_.labels.saved.size(), 2u);
  EXPECT_EQ(Field(IDC_LABEL_SHEET), "of 65 on avery-l7651");
  view_->TypeInto(IDC_LABEL_PLACE, "65");
  // When the saved file cannot be opened, the status adds the hint to print it from a PDF reader.
  view_->opens = false;
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);
  EXPECT_EQ(fake_.labels.saved.back(), (Saved{"QA76.73.S23", 1, 65, "/labels/a4.pdf"}));
  EXPECT_EQ(Field(IDC_SHELF_STATUS), "The label of QA76.73.S23 is saved in /labels/a4.pdf, at place 65 on avery-l7651. "
                                     "Open it in a PDF reader to print it.");
  // A save that fails is said, and the place stays where it was.
  fake_.labels.failure = "cannot replace '/labels/a4.pdf': Permission denied";
  // A failed save shows the failure text after a fixed lead-in and leaves the place at 7 instead
  // of moving on.
  view_->TypeInto(IDC_LABEL_PLACE, "7");
  dlg_->OnCommand(IDC_SAVE_LABEL, kButtonClicked);
  EXPECT_EQ(fake_.messages.shown.back().first,
            "The label could not be saved: cannot replace '/labels/a4.pdf': Permission denied");
  EXPECT_EQ(Field(IDC_LABEL_PLACE), "7");
  fake_.profiles.writes.clear();
  Close();
  // Closing writes each setting that changed during the run: the panel state, class, sheet, place
  // and last file.
  EXPECT_EQ(fake_.profiles.writes, (std::vector<std::string>{"Cutter.INI|Settings|Type=0",
                                                              "Cutter.INI|Settings|ShelfPanel=1",
                                                              "Cutter.INI|Settings|ShelfClass=QA76.73",
                                                              "Cutter.INI|Settings|LabelSheet=avery-l7651",
                                                              "Cutter.INI|Settings|LabelPlace=7",
                                                              "Cutter.INI|Settings|LabelFile=/labels/a4.pdf"}));
}

TEST_F(ShelfPanelTest, ABuildWithoutShelfListsHasNoPanel) {
  // With no shelves service, the toggle is hidden and ignored even when the stored setting asks
  // for the panel, and the setting is left as stored.
  seam_.shelves = nullptr;
  fake_.profiles.values["Cutter.INI|Settings|ShelfPanel"] = "1";
  Open();
  EXPECT_FALSE(view_->controls.at(IDC_SHELF_TOGGLE).shown);
  EXPECT_FALSE(view_->panel);
  view_->Type("Smith");
  dlg_->OnCommand(IDC_SHELF_TOGGLE, kButtonClicked);
  EXPECT_FALSE(view_->panel);
  Close();
  EXPECT_EQ(fake_.profiles.values["Cutter.INI|Settings|ShelfPanel"], "1") << "the setting is kept";
}

}  // namespace
}  // namespace cutter
