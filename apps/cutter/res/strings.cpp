#include "strings.h"

#include "resource.h"
#include "shelfkey.h"  // the table files' names

namespace cutter {
namespace {

constexpr StringResource kStringTable[] = {
    {IDS_SETTINGS_SECTION, "Settings"},
    {IDS_TYPE_ENTRY, "Type"},
    {IDS_ENGINE_DLL, "Shelfkey.DLL"},
    {IDS_ENGINE_LOAD_FAILED,
     "The Shelfkey.DLL failed to load.  The application will not run correctly.  "
     "Please reinstall the application."},
    {IDS_CUT4FIG_PROC, "GetCut4FigVB"},
    {IDS_CS4FIG_PROC, "GetCs4FigVB"},
    {IDS_ENGINE_PROCS_MISSING,
     "The Cutter functions could not be found in the DLL.  The application will not run correctly."},
    {IDS_CUT4FIG_FILE, SHELFKEY_CUT4FIG_FILE},
    {IDS_CS4FIG_FILE, SHELFKEY_CS4FIG_FILE},
    {IDS_EXE_EXT, ".exe"},
    {IDS_HELP_EXT, ".hlp"},
    {IDS_HELP_DIR, "help"},
    {IDS_LC_PROC, "shelfkey_cutter"},
    {IDS_SHELF_PANEL_ENTRY, "ShelfPanel"},
    {IDS_SHELF_CLASS_ENTRY, "ShelfClass"},
    {IDS_SHELF_LIST_ENTRY, "ShelfList"},
    {IDS_SHELF_SHOW, "Shelf &List >>"},
    {IDS_SHELF_HIDE, "Shelf &List <<"},
    {IDS_SHELF_NO_CLASS, "Give the class to see where the number falls on the shelf."},
    {IDS_SHELF_LOOKING, "Looking in the shelf list..."},
    {IDS_SHELF_OPEN_TITLE, "Open Shelf List"},
    {IDS_SHELF_NO_HEADING, "Type a heading to see its call number."},
    {IDS_LABEL_SHEET_ENTRY, "LabelSheet"},
    {IDS_LABEL_PLACE_ENTRY, "LabelPlace"},
    {IDS_LABEL_FILE_ENTRY, "LabelFile"},
    {IDS_LABEL_SAVE_TITLE, "Save Label"},
    {IDS_LABEL_NO_CALL, "There is no call number to label yet: type a heading and give its class."},
    {IDS_LABEL_BAD_PLACE, "The label's place on the sheet is a number from 1 to %1."},
    {IDS_LABEL_SHEET, "of %1 on %2"},
    {IDS_LABEL_SAVED, "The label of %1 is saved in %2, at place %3 on %4."},
    {IDS_LABEL_NOT_OPENED, " Open it in a PDF reader to print it."},
    {IDS_LABEL_FAILED, "The label could not be saved: %1"},
    {AFX_IDP_FAILED_TO_LAUNCH_HELP, "Failed to launch help."},
};

}  // namespace

std::span<const StringResource> StringTable() { return kStringTable; }

std::string LoadResourceString(unsigned id) {
  for (const StringResource& s : kStringTable) {
    if (s.id == id) return s.text;
  }
  return {};
}

}  // namespace cutter
