// The main dialog's window in Qt, built from dialog template 103.
#pragma once

#include <QDialog>
#include <QFont>
#include <map>
#include <vector>

#include "platform/dialog_host.h"
#include "platform/platform.h"
#include "res/dialog_template.h"

class QAbstractButton;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

namespace cutter {

class CCutterDlg;

namespace qt {

// Pixels per dialog unit of a font: a quarter of its average character width
// across, an eighth of its height down.
struct DialogBaseUnits {
  int x;
  int y;
  static DialogBaseUnits Of(const QFont& font);
  QRect Map(int left, int top, int width, int height) const;
};

class CutterWindow : public QDialog, public platform::DialogView {
 public:
  explicit CutterWindow(CCutterDlg& dlg, const DialogTemplate& layout = kCutterDialog);
  ~CutterWindow() override;

  QWidget* Control(int id) const;

  // platform::DialogView
  bool HasControl(int id) const override;
  std::string GetText(int id) const override;
  void SetText(int id, const std::string& text) override;
  bool IsChecked(int id) const override;
  void SetChecked(int id, bool checked) override;
  std::pair<int, int> GetSel(int id) const override;
  void SetSel(int id, int start, int end) override;
  void ScrollCaret(int id) override;
  void Copy(int id) override;
  void Paste(int id) override;
  std::string GetTitle() const override;
  void SetTitle(const std::string& title) override;
  void SetIcon(bool big, platform::IconHandle icon) override;
  void ShowControl(int id, bool shown) override;
  void EnableControl(int id, bool enabled) override;
  void EndDialog(int result) override;
  int FocusedControl() const override;
  void FocusControl(int id) override;
  void ShowPanel(bool shown) override;
  void SetRows(int id, const std::vector<platform::ShelfRow>& rows) override;
  std::optional<std::string> ChooseFile(const std::string& title, const std::string& current) override;
  std::optional<SaveChoice> ChooseSaveFile(const std::string& title, const std::string& current,
                                           const std::vector<std::string>& types, int type) override;
  bool OpenDocument(const std::string& path) override;

  // The rows of a list as shown: mark, call number, heading, title; and
  // which row is selected (-1: none).
  std::vector<std::vector<std::string>> Rows(int id) const;
  int SelectedRow(int id) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;  // Escape, the close box, Alt+F4
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* Edit(int id) const;
  void Command(int id);

  CCutterDlg& dlg_;
  std::map<int, QWidget*> controls_;
  std::vector<QWidget*> panel_;  // shown only with the shelf-list panel
  QSize size_, sizeWithPanel_;
  bool centred_ = false;
};

// Runs the dialog modally in a CutterWindow.
class QtDialogHost : public platform::DialogHost {
 public:
  int DoModal(CCutterDlg& dialog) override;
};

}  // namespace qt
}  // namespace cutter
