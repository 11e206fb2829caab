// Resource numbers of the program: dialog template, controls, icon, strings.
#pragma once

namespace cutter {

// Dialog template and its controls, in template order.
inline constexpr int IDD_CUTTER_DIALOG = 103;
inline constexpr int IDC_TEXT = 1002;
inline constexpr int IDC_CUTTER = 1003;
inline constexpr int IDC_TYPE_CUT4FIG = 1000;
inline constexpr int IDC_TYPE_CS4FIG = 1001;
inline constexpr int IDC_TYPE_LC = 1006;
// <windows.h> has these two as macros of the same values.
#ifndef IDOK
inline constexpr int IDOK = 1;
#endif
#ifndef IDCANCEL
inline constexpr int IDCANCEL = 2;
#endif
inline constexpr int IDC_COPY_CUTTER = 1004;
inline constexpr int IDC_PASTE_TEXT = 1005;
inline constexpr int ID_HELP = 57670;
// The shelf-list panel, shown and hidden by its button, under the controls above.
inline constexpr int IDC_SHELF_TOGGLE = 1007;
inline constexpr int IDC_SHELF_CLASS = 1008;
inline constexpr int IDC_SHELF_TITLE = 1009;
inline constexpr int IDC_SHELF_SOURCE = 1010;
inline constexpr int IDC_OPEN_SHELF = 1011;
inline constexpr int IDC_CALL_NUMBER = 1012;
inline constexpr int IDC_COPY_CALL = 1013;
inline constexpr int IDC_NEIGHBOURS = 1014;
inline constexpr int IDC_SHELF_STATUS = 1015;
// The spine label of the call number: its place on the sheet, the sheet, the button that saves it.
inline constexpr int IDC_LABEL_PLACE = 1016;
inline constexpr int IDC_LABEL_SHEET = 1017;
inline constexpr int IDC_SAVE_LABEL = 1018;

// The program's icon.
inline constexpr int IDR_MAINFRAME = 128;

// Help contexts of dialogs are this base plus the template's number.
inline constexpr unsigned HID_BASE_RESOURCE = 0x20000;

// The string table.
inline constexpr unsigned IDS_SETTINGS_SECTION = 102;
inline constexpr unsigned IDS_TYPE_ENTRY = 103;
inline constexpr unsigned IDS_ENGINE_DLL = 104;
inline constexpr unsigned IDS_ENGINE_LOAD_FAILED = 105;
inline constexpr unsigned IDS_CUT4FIG_PROC = 106;
inline constexpr unsigned IDS_CS4FIG_PROC = 107;
inline constexpr unsigned IDS_ENGINE_PROCS_MISSING = 108;
inline constexpr unsigned IDS_CUT4FIG_FILE = 109;
inline constexpr unsigned IDS_CS4FIG_FILE = 110;
inline constexpr unsigned IDS_EXE_EXT = 111;
inline constexpr unsigned IDS_HELP_EXT = 112;
inline constexpr unsigned IDS_HELP_DIR = 113;
inline constexpr unsigned IDS_LC_PROC = 114;
inline constexpr unsigned IDS_SHELF_PANEL_ENTRY = 115;
inline constexpr unsigned IDS_SHELF_CLASS_ENTRY = 116;
inline constexpr unsigned IDS_SHELF_LIST_ENTRY = 117;
inline constexpr unsigned IDS_SHELF_SHOW = 118;
inline constexpr unsigned IDS_SHELF_HIDE = 119;
inline constexpr unsigned IDS_SHELF_NO_CLASS = 120;
inline constexpr unsigned IDS_SHELF_LOOKING = 121;
inline constexpr unsigned IDS_SHELF_OPEN_TITLE = 122;
inline constexpr unsigned IDS_SHELF_NO_HEADING = 123;
inline constexpr unsigned IDS_LABEL_SHEET_ENTRY = 124;
inline constexpr unsigned IDS_LABEL_PLACE_ENTRY = 125;
inline constexpr unsigned IDS_LABEL_FILE_ENTRY = 126;
inline constexpr unsigned IDS_LABEL_SAVE_TITLE = 127;
inline constexpr unsigned IDS_LABEL_NO_CALL = 128;
inline constexpr unsigned IDS_LABEL_BAD_PLACE = 129;
inline constexpr unsigned IDS_LABEL_SHEET = 130;
inline constexpr unsigned IDS_LABEL_SAVED = 131;
inline constexpr unsigned IDS_LABEL_NOT_OPENED = 132;
inline constexpr unsigned IDS_LABEL_FAILED = 133;
inline constexpr unsigned AFX_IDP_FAILED_TO_LAUNCH_HELP = 61703;

}  // namespace cutter
