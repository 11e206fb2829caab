/*
 * Shows the dialog as a Qt window and carries the DialogView calls onto its widgets. The
 * constructor builds each control from a dialog template, scaling dialog units by the font's base
 * units, keeps every control that has a number in controls_, and attaches itself to the
 * CCutterDlg, detaching again on destruction. Edit changes, button clicks and keys reach the
 * dialog through OnCommand. Each selection call converts the logic's code-point positions to and
 * from Qt's UTF-16 units. DoModal builds the window, runs OnInitDialog, then the modal loop, then
 * OnDestroy.
 */
#include "CutterWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDesktopServices>
#include <QUrl>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeWidget>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <iterator>
#include <limits>

#include "CutterApp.h"
#include "CutterDlg.h"
#include "res/shelf_rows.h"
#include "text/utf16.h"

namespace cutter::qt {
namespace {

// Positions in the logic count characters (code points); Qt counts UTF-16 units.
std::u16string_view Units(const QString& text) {
  // A view over the string's UTF-16 units, valid only while text lives and stays unchanged.
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Turns a code-point position into a UTF-16 position: in "a😀b", position 2 (before b) is unit 3,
// because the emoji takes two units.
int ToUtf16(const QString& text, int codePoints) {
  return static_cast<int>(shelfkey::text::CharactersToUtf16(Units(text), static_cast<std::size_t>(codePoints)));
}

int ToCodePoints(const QString& text, int units) {
  return static_cast<int>(shelfkey::text::Utf16ToCharacters(Units(text), static_cast<std::size_t>(units)));
}

int MulDiv(int value, int numerator, int denominator) {
  // Rounds to nearest for non-negative values: MulDiv(10, 7, 4) is (70 + 2) / 4 = 18.
  return (value * numerator + denominator / 2) / denominator;
}

}  // namespace

DialogBaseUnits DialogBaseUnits::Of(const QFont& font) {
  const QFontMetrics metrics(font);
  // The width of the 52 letters is divided by 26, plus one, then halved, which gives the average
  // letter width rounded to nearest: a width of 364 gives 14, then 7.
  const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {(width / 26 + 1) / 2, metrics.height()};
}

QRect DialogBaseUnits::Map(int left, int top, int width, int height) const {
  // A horizontal dialog unit is a quarter of x and a vertical one an eighth of y; with x 7 and y
  // 16, a control 10 units wide and 12 high becomes 18 by 24 pixels.
  return {MulDiv(left, x, 4), MulDiv(top, y, 8), MulDiv(width, x, 4), MulDiv(height, y, 8)};
}

CutterWindow::CutterWindow(CCutterDlg& dlg, const DialogTemplate& layout)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      dlg_(dlg) {
  QFont font(QString::fromLatin1(layout.fontFamily), layout.fontPoints);
  setFont(font);
  const DialogBaseUnits units = DialogBaseUnits::Of(font);
  setWindowTitle(QString::fromUtf8(layout.caption));

  QWidget* previous = nullptr;
  QLabel* buddyWanted = nullptr;  // a label with a mnemonic gives the focus to the control after it
  // Controls are made in template order, and that order also sets the tab order and the label
  // buddies.
  for (int i = 0; i < layout.controlCount; ++i) {
    const ControlTemplate& c = layout.controls[i];
    const QString caption = QString::fromUtf8(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::kStatic: {
        auto* label = new QLabel(caption, this);
        if (c.id != 0) {
          // A text that the program writes: shown as it is, over two lines
          // where it is long, as a static control wraps it.
          label->setTextFormat(Qt::PlainText);
          label->setWordWrap(true);
          label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        w = label;
        break;
      }
      case ControlKind::kEdit:
      case ControlKind::kReadOnlyEdit: {
        auto* edit = new QLineEdit(this);
        edit->setMaxLength(std::numeric_limits<int>::max());  // no text limit
        edit->setReadOnly(c.kind == ControlKind::kReadOnlyEdit);
        // Every change of an edit field's text is told to the dialog, as
        // the system's edit fields do.
        const int id = c.id;
        // Each text change calls OnCommand through this connection, so the changes made by SetText
        // and Paste below reach the dialog before those calls return.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { dlg_.OnCommand(id, kEditChanged); });
        w = edit;
        break;
      }
      case ControlKind::kList: {
        auto* list = new QTreeWidget(this);
        list->setColumnCount(static_cast<int>(std::size(kShelfColumns)));
        QStringList headers;
        for (const char* column : kShelfColumns) headers << QString::fromUtf8(column);
        list->setHeaderLabels(headers);
        // Every column but the last gets a width scaled like a horizontal dialog unit; the last
        // column is left to the header.
        for (int column = 0; column + 1 < static_cast<int>(std::size(kShelfColumnWidths)); ++column) {
          list->setColumnWidth(column, MulDiv(kShelfColumnWidths[column], units.x, 4));
        }
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w = list;
        break;
      }
      case ControlKind::kGroupBox:
        w = new QGroupBox(caption, this);
        // Lowered beneath its siblings so that the controls inside the box stay on top, even those
        // made before it.
        w->lower();
        break;
      case ControlKind::kRadio: {
        auto* radio = new QRadioButton(caption, this);
        const int id = c.id;
        QObject::connect(radio, &QRadioButton::clicked, this, [this, id] { Command(id); });
        w = radio;
        break;
      }
      case ControlKind::kPushButton: {
        auto* button = new QPushButton(caption, this);
        // No push button is a default button, and clicking one leaves the
        // keyboard focus where it was; Tab still reaches them.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        const int id = c.id;
        QObject::connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
        w = button;
        break;
      }
    }
    w->setGeometry(units.Map(c.x, c.y, c.width, c.height));
    // The control made after a label with a mnemonic becomes that label's buddy; a label that is
    // the last control gets none.
    if (buddyWanted != nullptr) {
      buddyWanted->setBuddy(w);
      buddyWanted = nullptr;
    }
    if (c.kind == ControlKind::kStatic && caption.contains(QLatin1Char('&'))) buddyWanted = qobject_cast<QLabel*>(w);
    // Tab stops are chained in template order; a control that is not a tab stop never takes the
    // focus, not even from a click.
    if (c.tabStop) {
      if (previous != nullptr) QWidget::setTabOrder(previous, w);
      previous = w;
    } else {
      w->setFocusPolicy(Qt::NoFocus);
    }
    // Only numbered controls can be reached through the view; when a number repeats, the later
    // control is kept.
    if (c.id != 0) controls_[c.id] = w;
    if (c.panel) {
      panel_.push_back(w);
      // Panel controls start hidden, and ShowPanel shows them together with the taller size.
      w->hide();
    }
  }
  // Hidden until the dialog shows it; it shows when the application handles help.
  if (QWidget* help = Control(ID_HELP)) help->hide();
  // Both sizes are kept so that ShowPanel can switch between them; the user cannot resize the
  // window.
  size_ = units.Map(0, 0, layout.width, layout.height).size();
  sizeWithPanel_ = units.Map(0, 0, layout.width, layout.heightWithPanel).size();
  setFixedSize(size_);
  // The window attaches itself last, so the dialog finds every control in place once it holds the
  // view.
  dlg_.Attach(this);
}

CutterWindow::~CutterWindow() { dlg_.Attach(nullptr); }

QWidget* CutterWindow::Control(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

QLineEdit* CutterWindow::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

void CutterWindow::Command(int id) {
  if (id == ID_HELP) {
    // The viewer may take a moment to start.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The override cursor is restored only after OnCommand has returned.
    dlg_.OnCommand(id, kButtonClicked);
    QApplication::restoreOverrideCursor();
  } else {
    dlg_.OnCommand(id, kButtonClicked);
  }
}

bool CutterWindow::HasControl(int id) const { return Control(id) != nullptr; }

std::string CutterWindow::GetText(int id) const {
  QWidget* w = Control(id);
  // An edit is tried first, then a label, then a button; any other kind of control, or an unknown
  // number, gives empty text.
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  return {};
}

void CutterWindow::SetText(int id, const std::string& text) {
  QWidget* w = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(QString::fromStdString(text));  // textChanged runs the pipeline now
    // The caret moves to 0 after the change has already been told to the dialog, so the empty
    // selection at 0 holds when SetText returns.
    edit->setCursorPosition(0);
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(QString::fromStdString(text));
  } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    button->setText(QString::fromStdString(text));
  }
}

bool CutterWindow::IsChecked(int id) const {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  return button != nullptr && button->isChecked();
}

void CutterWindow::SetChecked(int id, bool checked) {
  auto* button = qobject_cast<QAbstractButton*>(Control(id));
  if (button == nullptr) return;
  // An exclusive radio button cannot be unchecked directly.
  button->setAutoExclusive(false);
  // setChecked does not emit clicked, so no Command reaches the dialog.
  button->setChecked(checked);
  button->setAutoExclusive(true);
}

std::pair<int, int> CutterWindow::GetSel(int id) const {
  QLineEdit* edit = Edit(id);
  if (edit == nullptr) return {0, 0};
  const QString text = edit->text();
  // Without a selection both ends are the caret, in code points.
  if (!edit->hasSelectedText()) {
    const int caret = ToCodePoints(text, edit->cursorPosition());
    return {caret, caret};
  }
  return {ToCodePoints(text, edit->selectionStart()), ToCodePoints(text, edit->selectionEnd())};
}

void CutterWindow::SetSel(int id, int start, int end) {
  QLineEdit* edit = Edit(id);
  if (edit == nullptr) return;
  const QString text = edit->text();
  const int from = ToUtf16(text, start);
  // A negative end selects to the end of the text in UTF-16 units; equal ends, as in SetSel(id, 3,
  // 3), only move the caret.
  const int to = end < 0 ? static_cast<int>(text.size()) : ToUtf16(text, end);
  if (from == to) {
    edit->setCursorPosition(from);
  } else {
    edit->setSelection(from, to - from);
  }
}

void CutterWindow::ScrollCaret(int id) {
  // A line edit keeps its cursor in view whenever the cursor moves.
  if (QLineEdit* edit = Edit(id)) edit->update();
}

void CutterWindow::Copy(int id) {
  if (QLineEdit* edit = Edit(id); edit != nullptr && edit->hasSelectedText()) edit->copy();
}

void CutterWindow::Paste(int id) {
  // The paste changes the text, so the textChanged connection tells the dialog.
  if (QLineEdit* edit = Edit(id)) edit->paste();
}

std::string CutterWindow::GetTitle() const { return windowTitle().toStdString(); }

void CutterWindow::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

void CutterWindow::SetIcon(bool /*big*/, platform::IconHandle icon) {
  // One Qt icon carries every size. Before the window is shown, decoding
  // them would delay its first appearance: the icon follows a moment later.
  if (icon == nullptr) return;
  // The handle here points to a QIcon; it is copied so that the deferred lambda does not depend on
  // the pointer.
  const QIcon copy = *static_cast<const QIcon*>(icon);
  if (isVisible()) {
    setWindowIcon(copy);
  } else {
    // A zero-delay timer sets the icon once control returns to the event loop, and it is dropped
    // if the window is destroyed first.
    QTimer::singleShot(0, this, [this, copy] { setWindowIcon(copy); });
  }
}

void CutterWindow::ShowControl(int id, bool shown) {
  if (QWidget* w = Control(id)) w->setVisible(shown);
}

void CutterWindow::EnableControl(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

void CutterWindow::EndDialog(int result) { QDialog::done(result); }

int CutterWindow::FocusedControl() const {
  const QWidget* focused = focusWidget();
  // A linear search of the numbered controls; a focused widget without a number gives 0.
  for (const auto& [id, widget] : controls_) {
    if (widget == focused) return id;
  }
  return 0;
}

void CutterWindow::FocusControl(int id) {
  if (QWidget* w = Control(id)) w->setFocus();
}

void CutterWindow::ShowPanel(bool shown) {
  for (QWidget* w : panel_) w->setVisible(shown);
  // The fixed size changes with the panel, so the window grows to show it and shrinks again
  // without it.
  setFixedSize(shown ? sizeWithPanel_ : size_);
}

void CutterWindow::SetRows(int id, const std::vector<platform::ShelfRow>& rows) {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  if (list == nullptr) return;
  // Updates stay off while the list is rebuilt and are turned back on at the end.
  list->setUpdatesEnabled(false);
  list->clear();
  QTreeWidgetItem* proposal = nullptr;
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(rows.size()));
  for (const platform::ShelfRow& row : rows) {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromUtf8(ShelfMarkText(row.mark)),
                                                 QString::fromStdString(row.callNumber),
                                                 QString::fromStdString(row.heading), QString::fromStdString(row.title)});
    // A proposal row is bold and becomes the current row; when there are several, the last one
    // wins.
    if (row.mark == platform::ShelfRow::Mark::kProposal) {
      QFont bold = font();
      bold.setBold(true);
      for (int column = 0; column < item->columnCount(); ++column) item->setFont(column, bold);
      proposal = item;
    } else if (row.mark == platform::ShelfRow::Mark::kTaken) {
      // A taken row is drawn in red in every column.
      for (int column = 0; column < item->columnCount(); ++column) item->setForeground(column, QColor(0xB0, 0x20, 0x20));
    }
    items.push_back(item);
  }
  list->addTopLevelItems(items);
  if (proposal != nullptr) {
    list->setCurrentItem(proposal);
    // The proposal is centred in view so that the rows around it also show.
    list->scrollToItem(proposal, QAbstractItemView::PositionAtCenter);
  }
  list->setUpdatesEnabled(true);
}

// Reads the list back as texts, the mark column included, one vector per row in list order.
std::vector<std::vector<std::string>> CutterWindow::Rows(int id) const {
  std::vector<std::vector<std::string>> out;
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  if (list == nullptr) return out;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    std::vector<std::string> row;
    for (int column = 0; column < item->columnCount(); ++column) row.push_back(item->text(column).toStdString());
    out.push_back(std::move(row));
  }
  return out;
}

int CutterWindow::SelectedRow(int id) const {
  auto* list = qobject_cast<QTreeWidget*>(Control(id));
  // Gives -1 when there is no such list, no current row, or a current row that is not selected.
  if (list == nullptr || list->currentItem() == nullptr || !list->currentItem()->isSelected()) return -1;
  return list->indexOfTopLevelItem(list->currentItem());
}

std::optional<std::string> CutterWindow::ChooseFile(const std::string& title, const std::string& current) {
  // A current source that contains "://" is not a local path, so the file dialog opens with no
  // start folder; a file path starts in its own folder.
  const QString start = current.empty() || current.find("://") != std::string::npos
                            ? QString()
                            : QFileInfo(QString::fromStdString(current)).absolutePath();
  // "Shelf lists (*.db *.sqlite ...);;All files (*)"
  QStringList filters;
  for (const FileKind& kind : kShelfListFiles) {
    // Patterns separated by semicolons become patterns separated by spaces, so "*.db;*.sqlite"
    // gives "*.db *.sqlite"; "*.*" becomes "*" so that it also matches names without a dot.
    QString patterns = QString::fromLatin1(kind.patterns).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (patterns == QStringLiteral("*.*")) patterns = QStringLiteral("*");
    filters << QString::fromLatin1(kind.description) + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  const QString chosen =
      QFileDialog::getOpenFileName(this, QString::fromStdString(title), start, filters.join(QStringLiteral(";;")));
  // An empty result means the user cancelled.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdString();
}

std::optional<platform::DialogView::SaveChoice> CutterWindow::ChooseSaveFile(const std::string& title,
                                                                             const std::string& current,
                                                                             const std::vector<std::string>& types,
                                                                             int type) {
  QStringList filters;
  for (const std::string& t : types) filters << QString::fromStdString(t);
  QFileDialog dialog(this, QString::fromStdString(title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(filters);
  // An out-of-range type selects an empty filter text, because QStringList::value gives an empty
  // string for it.
  dialog.selectNameFilter(filters.value(type));
  // A name typed without .pdf gets it before the dialog asks whether to
  // replace a file of that name.
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  if (!current.empty()) dialog.selectFile(QString::fromStdString(current));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // The chosen type is looked up by its filter text; a filter that is not in the list gives -1.
  return SaveChoice{dialog.selectedFiles().first().toStdString(),
                    static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
}

bool CutterWindow::OpenDocument(const std::string& path) {
  // The path is opened as a file URL, so the desktop picks the program by the file's kind.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void CutterWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // A push button with the focus is pressed; anywhere else Enter is OK.
      if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
      } else {
        dlg_.OnCommand(IDOK, kButtonClicked);
      }
      return;
    case Qt::Key_Escape:
      // Escape goes to the dialog as Cancel instead of closing the window, whatever modifiers are
      // held.
      dlg_.OnCommand(IDCANCEL, kButtonClicked);
      return;
    case Qt::Key_F1:
      if (modifiers == Qt::NoModifier) Command(ID_HELP);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// The close button and QDialog's own rejections also go to the dialog as Cancel, so the window
// never closes by itself here.
void CutterWindow::reject() { dlg_.OnCommand(IDCANCEL, kButtonClicked); }

void CutterWindow::showEvent(QShowEvent* event) {
  // The window is centred on its screen's available area on the first show only; later shows keep
  // the position the user left it at.
  if (!centred_) {
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
  QDialog::showEvent(event);
}

int QtDialogHost::DoModal(CCutterDlg& dialog) {
  CutterWindow window(dialog);
  // OnInitDialog runs after the window is built and attached and before exec starts the modal
  // loop; OnDestroy runs after exec returns, while the window still exists.
  dialog.OnInitDialog();
  const int result = window.exec();
  dialog.OnDestroy();
  return result;
}

}  // namespace cutter::qt
