// An empty Qt dialog with a title, built like Cutter: the floor for Cutter's
// start-up to a mapped window. With --label it holds one line of text, so
// that it also loads the fonts, as every dialog with text must.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <cstring>

int main(int argc, char** argv) {
  const bool label = argc > 1 && std::strcmp(argv[1], "--label") == 0;
  QApplication application(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Empty dialog"));
  if (label) (new QVBoxLayout(&dialog))->addWidget(new QLabel(QStringLiteral("Heading:"), &dialog));
  dialog.show();
  return application.exec();
}
