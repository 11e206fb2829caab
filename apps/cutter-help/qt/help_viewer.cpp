// CutterHelp: shows a topic of Cutter's help file.
//   CutterHelp HELPFILE [--context NUMBER]
// One viewer per user session: when one is open already, it shows the topic
// and comes to the front, and this process ends. A file that cannot be read
// is reported here.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "HelpViewer.h"
#include "base/exit_status.h"
#include "display.h"

int main(int argc, char** argv) {
  if (!cutter::qt::HasDisplay()) {
    std::fputs("CutterHelp needs a graphical display: none was found.\n", stderr);
    return shelfkey::kExitUnavailable;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Cutter Help"));
  const QStringList args = QApplication::arguments();
  if (args.size() < 2) {
    std::fputs("Usage: CutterHelp HELPFILE [--context NUMBER]\n", stderr);
    return shelfkey::kExitUsage;
  }
  const QString path = args.at(1);
  unsigned context = 0;
  const int at = static_cast<int>(args.indexOf(QStringLiteral("--context")));
  if (at > 0 && at + 1 < args.size()) context = args.at(at + 1).toUInt(nullptr, 0);

  if (cutter::qt::HelpViewer::ForwardToOpenViewer(path, context)) return shelfkey::kExitOk;
  cutter::qt::HelpViewer viewer;
  QString error;
  if (!viewer.Open(path, context, error)) {
    QMessageBox::warning(nullptr, QStringLiteral("Cutter Help"),
                         QStringLiteral("The help file %1 cannot be opened: %2.\n\nReinstalling Cutter puts it "
                                        "back in place.")
                             .arg(path, error));
    return shelfkey::kExitNoInput;
  }
  return QApplication::exec();
}
