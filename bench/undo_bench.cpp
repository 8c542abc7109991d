// Undo and redo in the window, on the generated dictionary of 200,000
// entries loaded as the open command loads it: one undo and one redo of each
// kind of edit, each beside its peers measured in the same run, the core's
// revert and apply of the same change alone and ShowPage alone (a page of 20
// rows), which every undo and redo includes. Then the memory that a history
// of 10,000 edits holds, beside that of the entry list, of which a history
// that kept copies would hold one an edit.
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QUndoStack>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dict_generator.h"
#include "dictionary/add_reading.h"
#include "dictionary/edit_step.h"
#include "dictionary/entry_words.h"
#include "dictionary/reading_order.h"
#include "platform/qt/sjis_qstring.h"
#include "platform/qt/ui_services.h"
#include "ui/config/config_form.h"
#include "ui/main/main_form.h"

namespace dict = yomiku::dictionary;
using Clock = std::chrono::steady_clock;
using yomiku::platform::ToQString;

namespace {

// The forms need services; nothing here asks for a dialog.
class SilentServices : public yomiku::platform::UiServices {
 public:
  std::optional<std::filesystem::path> openDictionaryFile(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> openImportFile(QWidget*) override { return {}; }
  std::optional<std::filesystem::path> saveDictionaryFile(QWidget*,
                                                          const std::filesystem::path&) override {
    return {};
  }
  // Answers yes, so a handler that asks first carries on with its edit and the run needs nobody at
  // the screen.
  bool confirm(QWidget*, const QString&) override { return true; }
  SaveChanges askSaveChanges(QWidget*, const QString&) override { return SaveChanges::Discard; }
  void information(QWidget*, const QString&) override {}
  // Goes to stderr, so a failure the forms report shows up beside the figures and not inside the
  // table on stdout.
  void error(QWidget*, const QString& text) override {
    std::fprintf(stderr, "error: %s\n", text.toUtf8().constData());
  }
  std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                 const QString&) override {
    return {};
  }
  std::optional<std::uint32_t> pickColor(QWidget*, std::uint32_t) override { return {}; }
  void beepQuestion() override {}
  void beep() override {}
  void setBusyCursor() override {}
  void restoreCursor() override {}
};

// The default end is evaluated anew at each call, so Ms(start) reads the clock as the call is
// made, before push_back does its work.
double Ms(Clock::time_point start, Clock::time_point end = Clock::now()) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in their order. The vector must not be
// empty, as the middle element is read without a check.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// glibc counts blocks served from its arenas (uordblks) apart from those it maps one by one
// (hblkhd). Large blocks are of the second kind, so both are added to get everything allocated.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// An odd number, so the median is a real sample: index 201 / 2 = 100 has 100 samples on each side.
constexpr int kTurns = 201;

// Reads the global at each call, so it may be used only between the creation of mainForm in main
// and its deletion there.
TmainForm& form() {
  return *mainForm;
}

// Shows the page that starts at entry e and selects its first row and, when
// it has one, its first word, as the user's clicks do.
void SelectEntry(std::int32_t e) {
  // Must be set before ShowPage, which draws the page from it. Row 0 is then entry e, and the word
  // list is looked at only once that row is selected.
  form().topIndex = e;
  form().ShowPage();
  form().wordsYomiListView->selectOnly(0);
  if (form().wordsListBox->itemCount() > 0) form().wordsListBox->setCurrentRow(0);
}

// One kind of edit, given twice. edit goes through the form and works on whatever SelectEntry
// selected, while step builds the same change for entry e without the form, so that Row can time
// the core alone.
struct Kind {
  const char* name;
  std::function<void(std::int32_t e)> edit;            // through the window's handler
  std::function<dict::EditStep(std::int32_t e)> step;  // the same change in the core
};

// The first word of entry e.
std::string FirstWord(std::int32_t e) {
  std::vector<std::string> fields;
  dict::SplitEntry(fields, form().dictList->line(e));
  // Field 0 is the reading, so the first word is field 1. An entry with no word gives an empty
  // string.
  return fields.size() > 1 ? fields[1] : std::string();
}

// Makes the edit once, then times undo and redo in pairs, so each turn ends with the edit in
// place. One more undo takes it out before the core's step is timed on the same list. The list is
// thus left as it was found, and the next kind starts from the same entries.
void Row(const Kind& kind, std::int32_t e) {
  dict::EntryList& list = *form().dictList;
  SelectEntry(e);
  kind.edit(e);
  std::vector<double> undoMs, redoMs, revertUs, applyUs, showMs;
  for (int i = 0; i < kTurns; ++i) {
    auto start = Clock::now();
    form().UndoMenuItemClick();
    undoMs.push_back(Ms(start));
    start = Clock::now();
    form().RedoMenuItemClick();
    redoMs.push_back(Ms(start));
  }
  form().UndoMenuItemClick();
  // Built only after the undo above, because the step is worked out from the list as it stands and
  // must describe the change from the unedited entry.
  const dict::EditStep step = kind.step(e);
  for (int i = 0; i < kTurns; ++i) {
    auto start = Clock::now();
    // Changes the list behind the undo stack's back, so each apply has to be paired with the
    // revert below. ShowPage is then timed on the unedited list.
    step.apply(list);
    applyUs.push_back(Ms(start) * 1000);
    start = Clock::now();
    step.revert(list);
    revertUs.push_back(Ms(start) * 1000);
    start = Clock::now();
    form().ShowPage();
    showMs.push_back(Ms(start));
  }
  std::printf("%-16s %8.3f %8.3f %12.2f %9.2f %11.3f\n", kind.name, Median(undoMs), Median(redoMs),
              Median(revertUs), Median(applyUs), Median(showMs));
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin as it is constructed. A value
  // the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string pattern =
      (std::filesystem::temp_directory_path() / "yomiku-undo-bench-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in the string itself, so pattern holds the real
  // directory from here on.
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path dir = pattern;
  const std::filesystem::path file = dir / "migemo-dict";
  {
    const std::string bytes = yomiku::bench::GenerateDictionary();
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before LoadDictionaryFile reads it.
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  SilentServices services;
  mainForm = new TmainForm(services, dir / "yomiku.ini");
  mainForm->FormCreate();
  configForm = new TconfigForm(services, mainForm);
  configForm->FormCreate();
  form().countPerPage = 20;
  form().LoadDictionaryFile(file);
  const std::int32_t n = form().dictList->count();
  const std::int32_t middle = n / 2;
  std::printf("entries: %d, page of %d rows\n\n", n, form().countPerPage);

  const std::string newReading =
      std::string(dict::ReadingOf(form().dictList->line(middle))) + "\x82\xF1\x82\xF1";
  const std::string newWord = "\x90\x56\x8C\xEA";  // 新語
  // The lambdas hold newReading and newWord by reference and read the list when called, not here.
  // The edit lambdas ignore their entry number, since the handlers act on the selection.
  const Kind kinds[] = {
      {"add a reading",
       [&](std::int32_t) {
         form().addYomiWordEdit->setText(ToQString(newReading));
         form().addYomiWordButtonClick();
       },
       [&](std::int32_t) { return dict::AddingReading(*form().dictList, newReading); }},
      {"add a word",
       [&](std::int32_t) {
         form().registEdit->setText(ToQString(newWord));
         form().registWordButtonClick();
       },
       [&](std::int32_t e) {
         return dict::EditStep::Replacing(*form().dictList, e,
                                          std::string(form().dictList->line(e)) + '\t' + newWord);
       }},
      {"replace a word",
       [&](std::int32_t) {
         form().fixWordsEdit->setText(ToQString(newWord));
         form().fixWordsButtonClick();
       },
       [&](std::int32_t e) {
         // ReplaceWord gives no value when the line lacks the word, so entry e must have at least
         // one word for this dereference. DeleteWord below has the same need.
         return dict::EditStep::Replacing(
             *form().dictList, e,
             *dict::ReplaceWord(form().dictList->line(e), FirstWord(e), newWord));
       }},
      {"delete a word",
       [&](std::int32_t) {
         int key = Qt::Key_Delete;
         form().wordsListBoxKeyUp(key, Qt::ControlModifier);
       },
       [&](std::int32_t e) {
         return dict::EditStep::Replacing(
             *form().dictList, e, *dict::DeleteWord(form().dictList->line(e), FirstWord(e)));
       }},
      {"delete a reading",
       [&](std::int32_t) {
         int key = Qt::Key_Delete;
         form().wordsYomiListViewKeyDown(key, Qt::ControlModifier);
       },
       [&](std::int32_t e) { return dict::EditStep::Removing(*form().dictList, e); }},
  };
  std::printf("%-16s %8s %8s %12s %9s %11s   (aim: undo and redo < 1 ms)\n", "edit", "undo ms",
              "redo ms", "revert us", "apply us", "ShowPage ms");
  for (const Kind& kind : kinds) Row(kind, middle);

  // A history of 10,000 edits all over the list: words added and replaced.
  form().LoadDictionaryFile(file);
  const std::size_t listBytes = form().dictList->memoryBytes();
  const auto start = Clock::now();
  for (int i = 0; i < 10'000; ++i) {
    // Strides through the list and wraps round: with 200,000 entries, i = 25 gives entry 197,975
    // and i = 26 gives 205,894 - 200,000 = 5,894. 7919 shares no factor with 200,000, so the
    // 10,000 edits fall on different entries.
    SelectEntry(static_cast<std::int32_t>((std::int64_t{i} * 7919) % n));
    if (i % 2 == 0) {
      form().registEdit->setText(ToQString(newWord + std::to_string(i)));
      form().registWordButtonClick();
    } else {
      form().fixWordsEdit->setText(ToQString(newWord + std::to_string(i)));
      form().fixWordsButtonClick();
    }
  }
  const double editMs = Ms(start);
  // Read before clear() empties the stack. It is also the divisor for the bytes an edit.
  const int steps = form().undoStack->count();
  const std::size_t withHistory = HeapInUse();
  // Nothing but the history is released between the two readings, so their difference is what the
  // history held.
  form().undoStack->clear();
  const std::size_t withoutHistory = HeapInUse();
  const double history = static_cast<double>(withHistory - withoutHistory);
  std::printf(
      "\nhistory of %d edits: %.0f KB, %.0f bytes an edit; the entry list: %.0f KB (a copy an "
      "edit would be %.0f MB)\n10,000 edits through the handlers, each with its page: %.0f ms\n",
      steps, history / 1024, history / steps, static_cast<double>(listBytes) / 1024,
      static_cast<double>(listBytes) * steps / 1e6, editMs);

  // The reverse of the order of creation, as configForm was given a pointer to mainForm.
  delete configForm;
  delete mainForm;
  std::filesystem::remove_all(dir);
  return 0;
}
