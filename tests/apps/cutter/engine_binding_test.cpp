// The dialog's engine binding against real shared libraries: the engine
// itself, a library with only one of its entry points, and none at all.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CutterApp.h"
#include "CutterDlg.h"
#include "shelfkey/cutter_number.h"
#include "text/engine_text.h"
#include "example_index.h"
#include "fakes.h"
#include "shelfkey/filing_key.h"
#include "platform/linux/linux_platform.h"
#include "temp_dir.h"

namespace cutter {
namespace {

// Loads a real library folder through a recording wrapper while every other platform service stays
// fake, then opens the dialog. The members are initialised in declaration order, so real exists
// before recording wraps it, and seam exists before app takes it.
struct Bound {
  explicit Bound(const std::string& folder) : real(folder), recording(real), seam(fake.Seam(&recording)), app(seam) {
    app.InitApplication();
    dlg = std::make_unique<CCutterDlg>(app);
    view = std::make_unique<testing::FakeView>(*dlg);
    dlg->OnInitDialog();
  }
  // Ending the run and destroying the window frees the library; the view and the dialog are
  // released by the destructor.
  void Close() {
    dlg->OnCancel();
    dlg->OnDestroy();
  }
  testing::FakePlatform fake;
  platform::DlLibraries real;
  testing::RecordingLibraries recording;
  platform::Platform seam;
  CCutterApp app;
  std::unique_ptr<CCutterDlg> dlg;
  std::unique_ptr<testing::FakeView> view;
};

using shelfkey::testing::InFolder;

// Computes the engine's own number for a heading: converted to engine text, cut to 259 bytes,
// turned into a filing key, then looked up in the table. The dialog's result must match this
// exactly.
std::string Expected(shelfkey::Table table, const std::string& heading, const std::string& file) {
  shelfkey::FilingKey key;
  shelfkey::MakeFilingKey(shelfkey::text::ToEngineBytes(heading).bytes.substr(0, 259).c_str(), key);
  if (table == shelfkey::Table::Cut4Fig) {
    char cut[shelfkey::kCut4FigResultSize];
    return shelfkey::GetCut4Fig(key, file.c_str(), cut);
  }
  char cs[shelfkey::kCs4FigResultSize];
  return shelfkey::GetCs4Fig(key, file.c_str(), cs);
}

TEST(EngineBinding, TheRealEngine) {
  Bound b(ENGINE_FOLDER);
  EXPECT_TRUE(b.fake.messages.shown.empty());
  ASSERT_NE(b.dlg->engine_, nullptr);
  {
    InFolder in(SAMPLE_TABLES);
    for (const char* heading : {"Van Buren, Martin", "Scott, Walter", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "1984"}) {
      std::string result;
      b.dlg->ComputeCutter(0, heading, result);
      EXPECT_EQ(result, Expected(shelfkey::Table::Cut4Fig, heading, "CUT4FIG.IDX")) << heading;
      // Type 1 and every out-of-range type use the CS4FIG table.
      for (int type : {1, -1, 5}) {
        b.dlg->ComputeCutter(type, heading, result);
        EXPECT_EQ(result, Expected(shelfkey::Table::Cs4Fig, heading, "CS4FIG.IDX")) << heading;
      }
    }
    std::string result;
    // Headings at and beyond the 259-byte limit still give a number.
    b.dlg->ComputeCutter(0, std::string(259, 'a'), result);
    EXPECT_FALSE(result.empty());
    b.dlg->ComputeCutter(1, std::string(400, 'b'), result);
    EXPECT_EQ(result.substr(0, 1), "B");
  }
  {
    // Exact numbers from a small table of known content.
    shelfkey::testing::TempDir dir;
    dir.Write("CUT4FIG.IDX", shelfkey::testing::kExampleIndex);
    dir.Write("CS4FIG.IDX", shelfkey::testing::kExampleIndex);
    InFolder in(dir.path());
    std::string result;
    b.dlg->ComputeCutter(0, "Scott", result);
    EXPECT_EQ(result, "Sco355");
    b.dlg->ComputeCutter(1, "Scott", result);
    EXPECT_EQ(result, "S355");
    b.dlg->ComputeCutter(0, "Barnett", result);
    EXPECT_EQ(result, "B261");
  }
  {
    // Another working folder: the engine's own text, not a message.
    shelfkey::testing::TempDir empty;
    InFolder in(empty.path());
    std::string result;
    b.dlg->ComputeCutter(0, "Smith", result);
    // Without the table files in the working folder, the engine's text comes back as the result
    // and no message box is shown.
    EXPECT_EQ(result, "$$$CUT4FIG File Not Found");
    b.dlg->ComputeCutter(-1, "Smith", result);
    EXPECT_EQ(result, "$$$CS4FIG File Not Found");
    EXPECT_TRUE(b.fake.messages.shown.empty());
  }
  b.Close();
  // One free for the one opened dialog.
  EXPECT_EQ(b.recording.frees, 1);
}

TEST(EngineBinding, ALibraryWithOnlyOneEntryPoint) {
  Bound b(PARTIAL_ENGINE_FOLDER);
  ASSERT_EQ(b.fake.messages.shown.size(), 1u);
  EXPECT_EQ(b.fake.messages.shown[0].first,
            "The Cutter functions could not be found in the DLL.  The application will not run correctly.");
  EXPECT_NE(b.dlg->getCut4Fig_, nullptr) << "the one found is kept";
  for (int type : {0, 1}) {
    std::string result;
    b.dlg->ComputeCutter(type, "Smith", result);
    // When the pair is incomplete, both types give an empty result.
    EXPECT_EQ(result, "") << "nothing is computed, also not with the table that exists";
  }
  b.Close();
  EXPECT_EQ(b.recording.frees, 1) << "the library stays loaded until the window is destroyed";
}

TEST(EngineBinding, NoLibrary) {
  shelfkey::testing::TempDir empty;
  Bound b(empty.path().string());
  ASSERT_EQ(b.fake.messages.shown.size(), 1u);
  EXPECT_EQ(b.fake.messages.shown[0].first,
            "The Shelfkey.DLL failed to load.  The application will not run correctly.  Please reinstall the "
            "application.");
  b.view->Type("Smith");
  // With no library, typing leaves the number empty and adds no second message.
  EXPECT_EQ(b.view->GetText(IDC_CUTTER), "");
  b.Close();
  EXPECT_EQ(b.recording.frees, 0);
  EXPECT_EQ(b.fake.messages.shown.size(), 1u);
}

TEST(EngineBinding, PlatformLibraryNames) {
  // The platform name adds "lib", drops a ".DLL" or ".dll" ending and adds ".so"; a name with no
  // ending just gets both.
  EXPECT_EQ(platform::DlLibraries::PlatformName("Shelfkey.DLL"), "libShelfkey.so");
  EXPECT_EQ(platform::DlLibraries::PlatformName("Other.dll"), "libOther.so");
  EXPECT_EQ(platform::DlLibraries::PlatformName("Plain"), "libPlain.so");
}

}  // namespace
}  // namespace cutter

namespace cutter::platform {
namespace {

TEST(ProcessHelpViewer, StartsTheViewerOrSaysItCannot) {
  shelfkey::testing::TempDir dir;
  // A stand-in viewer that records its arguments.
  const std::string viewer = dir.File("viewer");
  // The script writes each argument on its own line into "args" beside itself, so the test can
  // read what the viewer received.
  dir.Write("viewer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n");
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  EXPECT_TRUE(ProcessHelpViewer(viewer).ShowTopic("/opt/cutter/help/Cutter.hlp", 0x20067));
  // The viewer gets the help file, then "--context" and the topic number in hexadecimal.
  const std::string expected = "/opt/cutter/help/Cutter.hlp\n--context\n0x20067\n";
  std::string seen;
  // The viewer starts without being waited for, so the file is polled every 20 ms for up to 250
  // tries, about five seconds.
  for (int i = 0; i < 250 && seen != expected; ++i) {  // the viewer runs on its own
    usleep(20000);
    std::ifstream args(dir.File("args"));
    std::stringstream text;
    text << args.rdbuf();
    seen = text.str();
  }
  EXPECT_EQ(seen, expected);

  // A program that does not exist makes ShowTopic return false.
  EXPECT_FALSE(ProcessHelpViewer(dir.File("no-such-viewer")).ShowTopic("x.hlp", 0x20067));
}

}  // namespace
}  // namespace cutter::platform
