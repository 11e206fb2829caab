// Cutter for Windows: the application object runs the main dialog modally;
// the program ends when the dialog closes.
#include <windows.h>
#include <commctrl.h>

#include "CutterApp.h"
#include "dialog_window.h"
#include "platform/win32/win32_platform.h"
#ifdef CUTTER_SHELF_LISTS
#include "shelf/label_service.h"
#include "shelf/shelf_service.h"
#endif

namespace {

void OwnMessageBoxes(HWND dialog, void* messages) {
  static_cast<cutter::platform::Win32MessageBoxes*>(messages)->SetOwner(dialog);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace cutter;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);

  platform::Win32ProgramFile program;
  platform::Win32Resources resources(instance);
  platform::Win32ProfileStore profiles;
  platform::Win32MessageBoxes messages;
  platform::Win32HelpViewer help(platform::BesideProgram(L"CutterHelp.exe"));
  platform::Win32Libraries libraries;
  platform::Platform seam{program, resources, profiles, messages, help, libraries};
#ifdef CUTTER_SHELF_LISTS
  // Answers come back to this thread, which runs the dialog.
  win32::UiThreadPoster poster;
  shelf::ShelfService shelves([&poster](std::function<void()> work) { poster.Post(std::move(work)); });
  seam.shelves = &shelves;
  shelf::LabelService labels;
  seam.labels = &labels;
#endif

  CCutterApp app(seam);
  app.InitApplication();
  win32::DialogHost host(instance, OwnMessageBoxes, &messages);
  app.InitInstance(host);
  return 0;
}
