// Cutter: the dialog program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "CutterApp.h"
#include "CutterWindow.h"
#include "QtPlatform.h"
#include "display.h"
#include "base/paths.h"
#include "platform/linux/linux_platform.h"
#ifdef CUTTER_SHELF_LISTS
#include "shelf/label_service.h"
#include "shelf/shelf_service.h"
#endif

int main(int argc, char** argv) {
  if (!cutter::qt::HasDisplay()) {
    std::fputs("Cutter needs a graphical display: none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n",
               stderr);
    return 1;
  }
  QApplication application(argc, argv);

  using namespace cutter;
  platform::LinuxProgramFile program;
  const std::string folder = shelfkey::paths::ProgramFolder();
  qt::QtResources resources;
  platform::IniProfileStore profiles;
  qt::QtMessageBoxes messages;
  platform::ProcessHelpViewer help(folder + "/CutterHelp");
  platform::DlLibraries libraries(folder);
  platform::Platform seam{program, resources, profiles, messages, help, libraries};
#ifdef CUTTER_SHELF_LISTS
  // Answers come back to the window's thread through its event queue.
  shelf::ShelfService shelves([&application](std::function<void()> work) {
    QMetaObject::invokeMethod(&application, std::move(work), Qt::QueuedConnection);
  });
  seam.shelves = &shelves;
  shelf::LabelService labels;
  seam.labels = &labels;
#endif

  CCutterApp app(seam);
  app.InitApplication();
  qt::QtDialogHost host;
  app.InitInstance(host);
  return 0;
}
