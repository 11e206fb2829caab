// Dialog template 103, the main dialog: size, caption, font and controls in
// template order, which is also the tab order. Positions and sizes are in
// dialog units: a quarter of the font's average character width across, an
// eighth of its height down.
#pragma once

#include "res/resource.h"

namespace cutter {

enum class ControlKind { kStatic, kEdit, kGroupBox, kRadio, kPushButton, kReadOnlyEdit, kList };

struct ControlTemplate {
  int id;  // 0: a control without an identifier
  ControlKind kind;
  const char* caption;  // "&" marks the mnemonic
  int x, y, width, height;
  bool group;    // starts a new group
  bool tabStop;
  bool panel = false;  // part of the shelf-list panel: hidden while it is
};

struct DialogTemplate {
  int id;
  const char* caption;
  const char* fontFamily;
  int fontPoints;
  int width, height;
  const ControlTemplate* controls;
  int controlCount;
  int heightWithPanel;  // the dialog's height while the shelf-list panel shows
};

inline constexpr ControlTemplate kCutterDialogControls[] = {
    {0, ControlKind::kStatic, "Text:", 15, 19, 51, 8, true, false},
    {IDC_TEXT, ControlKind::kEdit, "", 69, 16, 120, 14, true, true},
    {0, ControlKind::kStatic, "Cutter Number:", 15, 39, 51, 8, true, false},
    {IDC_CUTTER, ControlKind::kEdit, "", 69, 36, 120, 14, false, true},
    {0, ControlKind::kGroupBox, "Table Type", 197, 3, 132, 66, false, false},
    {IDC_TYPE_CUT4FIG, ControlKind::kRadio, "Cutter Four-Figure Table", 204, 16, 95, 10, true, true},
    {IDC_TYPE_CS4FIG, ControlKind::kRadio, "Cutter Sanborn Four-Figure Table", 204, 36, 124, 10, false, true},
    // The LC table: the third of the group, under the two four-figure tables.
    {IDC_TYPE_LC, ControlKind::kRadio, "LC Cutter Table", 204, 56, 95, 10, false, true},
    {IDCANCEL, ControlKind::kPushButton, "Close", 101, 74, 50, 16, true, true},
    {IDC_COPY_CUTTER, ControlKind::kPushButton, "&Copy Cutter", 160, 74, 50, 16, false, true},
    {IDC_PASTE_TEXT, ControlKind::kPushButton, "&Paste Text", 219, 74, 50, 16, false, true},
    {ID_HELP, ControlKind::kPushButton, "&Help", 278, 74, 50, 16, false, true},
    // The shelf-list panel: its button beside the others, the rest under them.
    {IDC_SHELF_TOGGLE, ControlKind::kPushButton, "Shelf &List >>", 15, 74, 64, 16, false, true},
    {0, ControlKind::kStatic, "Cl&ass:", 15, 103, 51, 8, true, false, true},
    {IDC_SHELF_CLASS, ControlKind::kEdit, "", 69, 100, 120, 14, true, true, true},
    {0, ControlKind::kStatic, "T&itle:", 15, 121, 51, 8, true, false, true},
    {IDC_SHELF_TITLE, ControlKind::kEdit, "", 69, 118, 259, 14, true, true, true},
    {0, ControlKind::kStatic, "&Shelf list:", 15, 139, 51, 8, true, false, true},
    {IDC_SHELF_SOURCE, ControlKind::kEdit, "", 69, 136, 190, 14, true, true, true},
    {IDC_OPEN_SHELF, ControlKind::kPushButton, "&Open Shelf List...", 264, 135, 64, 16, false, true, true},
    {0, ControlKind::kStatic, "Call Number:", 15, 157, 51, 8, true, false, true},
    {IDC_CALL_NUMBER, ControlKind::kReadOnlyEdit, "", 69, 154, 190, 14, true, true, true},
    {IDC_COPY_CALL, ControlKind::kPushButton, "Copy Call N&umber", 264, 153, 64, 16, false, true, true},
    {IDC_NEIGHBOURS, ControlKind::kList, "", 15, 173, 313, 68, true, true, true},
    {0, ControlKind::kStatic, "Sh&eet place:", 15, 248, 51, 8, true, false, true},
    {IDC_LABEL_PLACE, ControlKind::kEdit, "", 69, 245, 24, 14, true, true, true},
    {IDC_LABEL_SHEET, ControlKind::kStatic, "", 98, 248, 161, 8, true, false, true},
    {IDC_SAVE_LABEL, ControlKind::kPushButton, "Sa&ve Label...", 264, 244, 64, 16, false, true, true},
    {IDC_SHELF_STATUS, ControlKind::kStatic, "", 15, 262, 313, 16, true, false, true},
};

inline constexpr DialogTemplate kCutterDialog = {
    IDD_CUTTER_DIALOG, "Merex Tolan Cutter Program v", "MS Shell Dlg", 8, 336, 97,
    kCutterDialogControls, static_cast<int>(sizeof kCutterDialogControls / sizeof kCutterDialogControls[0]),
    281,  // the panel's 184 units, a whole number of pixels on any font's height (8 units a character)
};

}  // namespace cutter
