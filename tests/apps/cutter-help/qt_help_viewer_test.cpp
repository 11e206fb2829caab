// The help viewer: one window per user session, closed from the keyboard.
#include "HelpViewer.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace cutter::qt {
namespace {

// Each test gets a session of its own: the viewers meet in $XDG_RUNTIME_DIR.
class HelpViewerTest : public ::testing::Test {
 protected:
  HelpViewerTest() : saved_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", runtime_.path().c_str());
  }
  ~HelpViewerTest() override { qputenv("XDG_RUNTIME_DIR", saved_); }

  // Runs the real viewer program as a second request and waits for it to end.
  static int RunSecondViewer(const QString& file, const QString& context) {
    QProcess viewer;
    viewer.start(QStringLiteral(HELP_VIEWER), {file, QStringLiteral("--context"), context});
    for (int i = 0; i < 1000 && !viewer.waitForFinished(10); ++i) QApplication::processEvents();
    return viewer.state() == QProcess::NotRunning && viewer.exitStatus() == QProcess::NormalExit
               ? viewer.exitCode()
               : -1;
  }

  shelfkey::testing::TempDir runtime_;
  QByteArray saved_;
};

TEST_F(HelpViewerTest, ASecondRequestGoesToTheOpenViewer) {
  HelpViewer open;
  QString error;
  ASSERT_TRUE(open.Open(QStringLiteral(HELP_FILE), 0x20067, error)) << error.toStdString();
  EXPECT_TRUE(open.Window()->isVisible());
  EXPECT_EQ(open.Window()->Context(), 0x20067u);
  unsigned shown = 0;
  open.onRequestShown = [&](unsigned context) { shown = context; };

  // The window was closed meanwhile: the request brings it back, at the topic.
  open.Window()->close();
  EXPECT_EQ(RunSecondViewer(QStringLiteral(HELP_FILE), QStringLiteral("0x20068")), 0);
  EXPECT_EQ(shown, 0x20068u);
  EXPECT_EQ(open.Window()->Context(), 0x20068u);
  EXPECT_TRUE(open.Window()->isVisible());
}

TEST_F(HelpViewerTest, EscapeAndCtrlWCloseIt) {
  HelpViewer viewer;
  QString error;
  ASSERT_TRUE(viewer.Open(QStringLiteral(HELP_FILE), 0x20067, error));
  HelpWindow* window = viewer.Window();
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::NoModifier},
                                       std::pair{Qt::Key_W, Qt::ControlModifier}}) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, key, modifiers);
    EXPECT_FALSE(window->isVisible()) << key;
  }
}

TEST_F(HelpViewerTest, AMissingFileIsReportedAndNoServerIsLeft) {
  HelpViewer viewer;
  QString error;
  EXPECT_FALSE(viewer.Open(runtime_.File("none.hlp").c_str(), 0x20067, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(HelpViewer::ForwardToOpenViewer(QStringLiteral(HELP_FILE), 0x20067));
}

}  // namespace
}  // namespace cutter::qt

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
