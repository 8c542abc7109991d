// Unsaved changes and the history of edits: the title that shows them, the
// question before they are given up, and undo and redo of every edit.
//
// Each edit is one command on a QUndoStack, holding the dictionary core's
// step (the lines it changed, from what to what) and what the page view
// showed before and after it. Undo and redo change the lines and then build
// the page, the selected row's words and the word list again from the entry
// lines, rather than patching the three copies the way the edit did.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QUndoCommand>
#include <QUndoStack>
#include <utility>

#include "dictionary/reading_order.h"
#include "jconvert/sjis_literal.h"
#include "platform/qt/sjis_qstring.h"
#include "ui/main/main_form.h"

using namespace yomiku::literals;
using yomiku::dictionary::EditStep;
using yomiku::platform::ToQString;

namespace {

class EditCommand : public QUndoCommand {
 public:
  EditCommand(TmainForm& form, const QString& text, EditStep step, PageView before, PageView after)
      : QUndoCommand(text),
        form_(form),
        step_(std::move(step)),
        before_(std::move(before)),
        after_(std::move(after)) {}

  void undo() override {
    step_.revert(*form_.dictList);
    form_.ShowPageView(before_);
  }

  void redo() override {
    // The stack makes a command as it is pushed; the edit is made by then.
    if (std::exchange(made_, false)) return;
    step_.apply(*form_.dictList);
    form_.ShowPageView(after_);
  }

 private:
  TmainForm& form_;
  const EditStep step_;
  const PageView before_;
  const PageView after_;
  bool made_ = true;
};

// While an edit box has the focus, the keys of the Edit menu are its own
// undo and redo, as users expect of a box. A box takes Ctrl+Z and
// Ctrl+Shift+Z from the menu by itself; Ctrl+Y is its redo only on some
// desktops (not on a plain X11 one), so the filter gives it to the box. It
// sits on each box, so that every desktop takes the same path, and on the
// window, which hears the keys of boxes added later.
class EditBoxRedoKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) {
      return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Y)) return false;
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus); line != nullptr && !line->isReadOnly()) {
      if (type == QEvent::KeyPress) line->redo();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus);
               text != nullptr && !text->isReadOnly()) {
      if (type == QEvent::KeyPress) text->redo();
    } else {
      return false;
    }
    event->accept();
    return true;
  }
};

QString menuText(std::string_view command, const QString& step, std::string_view accelerator) {
  QString text = ToQString(command);
  if (!step.isEmpty()) text += QStringLiteral(": ") + step;
  return text + ToQString(accelerator);
}

}  // namespace

void TmainForm::buildEditMenu() {
  undoStack = new QUndoStack(this);
  EditMenu = menuBar()->addMenu(ToQString(u8"編集(&E)"_sjis));
  EditMenu->setObjectName(QStringLiteral("EditMenu"));
  UndoMenuItem = EditMenu->addAction(QString());
  UndoMenuItem->setObjectName(QStringLiteral("UndoMenuItem"));
  UndoMenuItem->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Z));
  RedoMenuItem = EditMenu->addAction(QString());
  RedoMenuItem->setObjectName(QStringLiteral("RedoMenuItem"));
  RedoMenuItem->setShortcuts({QKeySequence(Qt::ControlModifier | Qt::Key_Y),
                              QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z)});

  // The items say what they would undo or redo, and are enabled only when
  // there is something.
  const auto showUndo = [this] {
    UndoMenuItem->setText(menuText(u8"元に戻す"_sjis, undoStack->undoText(), "(&U)"));
    UndoMenuItem->setEnabled(undoStack->canUndo());
  };
  const auto showRedo = [this] {
    RedoMenuItem->setText(menuText(u8"やり直し"_sjis, undoStack->redoText(), "(&R)"));
    RedoMenuItem->setEnabled(undoStack->canRedo());
  };
  connect(undoStack, &QUndoStack::undoTextChanged, this, showUndo);
  connect(undoStack, &QUndoStack::canUndoChanged, this, showUndo);
  connect(undoStack, &QUndoStack::redoTextChanged, this, showRedo);
  connect(undoStack, &QUndoStack::canRedoChanged, this, showRedo);
  showUndo();
  showRedo();
  // An undo or redo that comes back to the last load or save leaves nothing
  // unsaved; one that leaves it makes the list differ from the file again.
  connect(undoStack, &QUndoStack::indexChanged, this, [this] {
    givenUpAt_.reset();
    if (dictList) dictList->setModified(!undoStack->isClean());
    showModifiedState();
  });

  connect(UndoMenuItem, &QAction::triggered, this,
          [this] { guarded([this] { UndoMenuItemClick(); }); });
  connect(RedoMenuItem, &QAction::triggered, this,
          [this] { guarded([this] { RedoMenuItemClick(); }); });
  auto* redoKey = new EditBoxRedoKey(this);
  installEventFilter(redoKey);
  for (QLineEdit* box : findChildren<QLineEdit*>()) box->installEventFilter(redoKey);
  for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>()) box->installEventFilter(redoKey);

#ifndef QT_NO_SESSIONMANAGER
  // Logging out asks about unsaved changes as closing does, while the
  // session still lets the program ask; keeping them cancels the logout. The
  // close that follows the logout does not ask again, unless there was an
  // edit in between (another program may have cancelled the logout).
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& session) {
      if (!IsModified() || !session.allowsInteraction()) return;
      const bool mayGo = MaySafelyDiscard();
      session.release();
      if (mayGo) {
        givenUpAt_ = undoStack->index();
      } else {
        session.cancel();
      }
    });
  }
#endif
}

bool TmainForm::IsModified() const {
  return dictList != nullptr && dictList->modified();
}

bool TmainForm::MaySafelyDiscard() {
  if (!IsModified() || givenUpAt_ == undoStack->index()) return true;
  using Answer = yomiku::platform::UiServices::SaveChanges;
  switch (
      services.askSaveChanges(this, ToQString(u8"辞書が変更されています。保存しますか？"_sjis))) {
    case Answer::Save:
      // The save shows its own error; cancelled or failed, it leaves the
      // changes unsaved, and so they are not given up.
      guarded([this] { SaveMenuItemClick(); });
      return !IsModified();
    case Answer::Discard:
      return true;
    case Answer::Cancel:
      break;
  }
  return false;
}

void TmainForm::UndoMenuItemClick() {
  if (undoStack->canUndo()) undoStack->undo();
}

void TmainForm::RedoMenuItemClick() {
  if (undoStack->canRedo()) undoStack->redo();
}

PageView TmainForm::CapturePageView() const {
  PageView view;
  view.top = topIndex;
  view.row = wordsYomiListView->selectedRow();
  view.item = wordsListBox->selectedIndex();
  const std::vector<std::string>& items = wordsListBox->items();
  if (view.row < 0) {
    view.shown =
        std::make_shared<PageView::Shown>(PageView::Shown{items, yomiCaptionPanel->text()});
    return view;
  }
  // Row r of the page shows the entry topIndex + r.
  const std::int64_t e = std::int64_t{topIndex} + view.row;
  bool rebuilt = false;
  if (e >= 0 && e < dictList->count()) {
    const std::string_view line = dictList->line(static_cast<std::int32_t>(e));
    std::vector<std::string> fields;
    SplitEntry(fields, line);
    rebuilt = !fields.empty() && fields.front() == wordsYomiListView->caption(view.row) &&
              std::equal(fields.begin() + 1, fields.end(), items.begin(), items.end());
  }
  if (!rebuilt) view.shown = std::make_shared<PageView::Shown>(PageView::Shown{items, {}});
  return view;
}

void TmainForm::ShowPageView(const PageView& view) {
  topIndex = view.top;
  if (dictList->empty()) {
    // No row may stand without an entry behind it.
    wordsYomiListView->clearRows();
  } else {
    ShowPage();
  }
  const bool selected = view.row >= 0 && view.row < wordsYomiListView->rows();
  if (selected) {
    wordsYomiListView->selectOnly(view.row);
  } else {
    wordsYomiListView->clearSelectionOnly();
  }
  if (view.shown) {
    wordsListBox->setItems(view.shown->items);
  } else {
    wordsListBox->setItems(selected ? wordsYomiListView->words(view.row)
                                    : std::vector<std::string>());
  }
  if (view.shown && view.shown->caption) {
    yomiCaptionPanel->setText(*view.shown->caption);
  } else if (selected) {
    yomiCaptionPanel->setText(ToQString(wordsYomiListView->caption(view.row)));
  }
  wordsListBox->selectItemQuietly(view.item);
}

void TmainForm::RecordEdit(std::string_view label, EditStep step, PageView before) {
  undoStack->push(new EditCommand(*this, ToQString(label), std::move(step), std::move(before),
                                  CapturePageView()));
}

void TmainForm::DictionaryLoaded() {
  undoStack->clear();
  dictList->setModified(false);
  showModifiedState();
}

void TmainForm::DictionarySaved() {
  undoStack->setClean();
  dictList->setModified(false);
  showModifiedState();
}

void TmainForm::showModifiedState() {
  if (currentFile.empty()) {
    // Without a file the title stays the program's name.
    setWindowTitle(QStringLiteral("yomiku"));
    setWindowModified(false);
    return;
  }
  const QString path = QFile::decodeName(currentFile.c_str());
  if (windowFilePath() != path) {
    setWindowFilePath(path);
    setWindowTitle(QFile::decodeName(currentFile.filename().c_str()) +
                   QStringLiteral("[*] \u2014 yomiku"));
  }
  setWindowModified(IsModified());
}
