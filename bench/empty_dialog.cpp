// An empty Qt dialog with a title, built like Cutter: the floor for Cutter's
// start-up to a mapped window.
#include <QApplication>
#include <QDialog>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Empty dialog"));
  dialog.show();
  return application.exec();
}
