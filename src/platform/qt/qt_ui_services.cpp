/*
 * Puts the program's questions, messages and file choices to the user through modal Qt dialogs, so
 * each call returns only after the answer. A cancelled file, text or colour dialog gives nullopt,
 * which callers must tell from a real value. Texts written here are Shift_JIS literals converted
 * on the way to Qt. The busy cursor is counted, and the progress spell made with its first level
 * is lent to runLongWork.
 */
#include "platform/qt/qt_ui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "jconvert/sjis_literal.h"
#include "platform/qt/run_with_progress.h"
#include "platform/qt/sjis_qstring.h"

namespace yomiku::platform {

using namespace yomiku::literals;

namespace {

// Encodes the name as QFile does for the file system; saveDictionaryFile uses decodeName for the
// way back.
std::optional<std::filesystem::path> chosenPath(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QByteArray local = QFile::encodeName(name);
  return std::filesystem::path(
      std::string(local.constData(), static_cast<std::size_t>(local.size())));
}

// The application's name, which the program sets as its title.
QString applicationTitle() {
  return QCoreApplication::applicationName();
}

// The size must be settled first, since a box not yet shown has no final width or height. On an
// available area of 1920 by 1040 at the origin the centre is (959, 519), so a 400 by 200 box goes
// to (759, 419).
void centreOnScreen(QMessageBox& box) {
  box.adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    box.move(area.center() - QPoint(box.width() / 2, box.height() / 2));
  }
}

}  // namespace

// The order matters: saveDictionaryFile picks the second filter by its index.
QString DictionaryFileFilter() {
  // Qt takes the patterns from the last parentheses, so the "every file"
  // choice names "*" itself: "*.*" would hide files without a dot on Linux.
  return ToQString(u8"Migemo辞書(migemo-dict)"_sjis) + QStringLiteral(";;") +
         ToQString(u8"すべてのファイル(*.*) (*)"_sjis);
}

std::optional<std::filesystem::path> QtUiServices::openDictionaryFile(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(DictionaryFileFilter());
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosenPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> QtUiServices::openImportFile(QWidget* parent) {
  QFileDialog dialog(parent, ToQString(u8"辞書を取り込む"_sjis));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // SKK's dictionaries are named SKK-JISYO.L and the like, which the
  // migemo-dict filter would hide.
  dialog.setNameFilter(
      ToQString(u8"Migemo辞書・SKK辞書(migemo-dict *.migemo-dict SKK-JISYO*)"_sjis) +
      QStringLiteral(";;") + ToQString(u8"すべてのファイル(*.*) (*)"_sjis));
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setSizeGripEnabled(false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosenPath(dialog.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> QtUiServices::saveDictionaryFile(
    QWidget* parent, const std::filesystem::path& start) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(DictionaryFileFilter());
  // An empty start leaves the dialog in its default folder, with the first filter and no name.
  if (!start.empty()) {
    const QString file = QFile::decodeName(QByteArray::fromStdString(start.native()));
    // absolutePath also gives a folder for a bare file name, taken from the current directory.
    dialog.setDirectory(QFileInfo(file).absolutePath());
    // The filter that shows the file, so that it stands in the list it is
    // saved over.
    if (start.filename() != "migemo-dict") dialog.selectNameFilter(dialog.nameFilters().value(1));
    dialog.selectFile(QFileInfo(file).fileName());
  }
  // The dialog itself asks before it accepts an existing file, so a returned path may name one the
  // user agreed to replace.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setSizeGripEnabled(true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return chosenPath(dialog.selectedFiles().constFirst());
}

// Enter answers yes; Escape and closing the box answer no, so true needs a deliberate yes.
bool QtUiServices::confirm(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, ToQString(u8"確認"_sjis), text, QMessageBox::NoButton,
                  parent);
  QPushButton* yes = box.addButton(ToQString(u8"はい(&Y)"_sjis), QMessageBox::YesRole);
  QPushButton* no = box.addButton(ToQString(u8"いいえ(&N)"_sjis), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  centreOnScreen(box);
  box.exec();
  return box.clickedButton() == yes;
}

UiServices::SaveChanges QtUiServices::askSaveChanges(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, ToQString(u8"確認"_sjis), text, QMessageBox::NoButton,
                  parent);
  QPushButton* save = box.addButton(ToQString(u8"保存(&S)"_sjis), QMessageBox::AcceptRole);
  QPushButton* discard =
      box.addButton(ToQString(u8"保存しない(&N)"_sjis), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(ToQString(u8"キャンセル"_sjis), QMessageBox::RejectRole);
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  centreOnScreen(box);
  box.exec();
  if (box.clickedButton() == save) return SaveChanges::Save;
  if (box.clickedButton() == discard) return SaveChanges::Discard;
  // Escape and closing the box end here too, so only a pressed button can save or discard.
  return SaveChanges::Cancel;
}

void QtUiServices::information(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

void QtUiServices::error(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, parent);
  box.exec();
}

// An accepted empty box returns an empty string, not nullopt.
std::optional<QString> QtUiServices::askText(QWidget* parent, const QString& title,
                                             const QString& label, const QString& initial) {
  QInputDialog box(parent);
  box.setWindowTitle(title);
  box.setLabelText(label);
  box.setTextValue(initial);
  box.setOkButtonText(QStringLiteral("OK"));
  box.setCancelButtonText(ToQString(u8"キャンセル"_sjis));
  if (box.exec() != QDialog::Accepted) return std::nullopt;
  return box.textValue();
}

std::optional<std::uint32_t> QtUiServices::pickColor(QWidget* parent, std::uint32_t initial) {
  // Red is the lowest byte: 0x0000FF80 opens at red 128, green 255, blue 0. The top byte is
  // ignored, so a system colour must be resolved by the caller first; 0x80000005 would open as a
  // near-black red 5.
  const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                     static_cast<int>((initial >> 16) & 0xFF));
  const QColor chosen = QColorDialog::getColor(start, parent);
  // getColor reports a cancel as an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  // The top byte stays 0, so the result is always a plain colour, even if the setting held a
  // system one.
  return static_cast<std::uint32_t>(chosen.red()) |
         static_cast<std::uint32_t>(chosen.green()) << 8 |
         static_cast<std::uint32_t>(chosen.blue()) << 16;
}

void QtUiServices::beepQuestion() {
  QApplication::beep();
}

void QtUiServices::beep() {
  QApplication::beep();
}

// Calls nest, and each needs its own restoreCursor. Every call pushes a cursor on Qt's stack, but
// only the outermost makes a spell: after two calls the depth is 2, and the first restore leaves
// both the wait cursor and the spell in place.
void QtUiServices::setBusyCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (busyDepth_++ == 0) spell_ = std::make_unique<ProgressSpell>();
}

void QtUiServices::restoreCursor() {
  // A restore too many is ignored; it would otherwise take the depth below 0 and could pop a
  // cursor set elsewhere.
  if (busyDepth_ == 0) return;
  if (--busyDepth_ == 0) spell_.reset();
  QApplication::restoreOverrideCursor();
}

void QtUiServices::runLongWork(QWidget* parent, const QString& text,
                               const std::function<void()>& work) {
  // Outside a busy stretch there is no spell and the pointer passed is null.
  RunWithProgress(parent, applicationTitle(), text, work, spell_.get());
}

}  // namespace yomiku::platform
