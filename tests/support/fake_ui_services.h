// UiServices for tests: records every call and answers the dialogs from
// queues the test fills, so that no test waits on a modal box.
#pragma once

#include <QString>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/ui_services.h"

class FakeUiServices : public yomiku::platform::UiServices {
 public:
  std::optional<std::filesystem::path> openDictionaryFile(QWidget*) override {
    ++openDialogs;
    return pop(openAnswers);
  }
  // Answered from the same queue as the open dialog.
  std::optional<std::filesystem::path> openImportFile(QWidget*) override {
    ++importDialogs;
    return pop(openAnswers);
  }
  std::optional<std::filesystem::path> saveDictionaryFile(
      QWidget*, const std::filesystem::path& start) override {
    ++saveDialogs;
    saveStarts.push_back(start);
    return pop(saveAnswers);
  }
  bool confirm(QWidget*, const QString& text) override {
    confirmations.push_back(text);
    busyAtConfirmations.push_back(busyDepth);
    if (confirmAnswers.empty()) return false;
    const bool yes = confirmAnswers.front();
    confirmAnswers.pop_front();
    return yes;
  }
  // With no answer queued the changes are given up, as the tests that close
  // a window after editing expect.
  SaveChanges askSaveChanges(QWidget*, const QString& text) override {
    saveQuestions.push_back(text);
    if (saveChangesAnswers.empty()) return SaveChanges::Discard;
    const SaveChanges answer = saveChangesAnswers.front();
    saveChangesAnswers.pop_front();
    return answer;
  }
  void information(QWidget*, const QString& text) override { informations.push_back(text); }
  void error(QWidget*, const QString& text) override { errors.push_back(text); }
  std::optional<QString> askText(QWidget*, const QString& title, const QString& label,
                                 const QString& initial) override {
    textQuestions.push_back({title, label, initial});
    // Not through pop: GCC sees a copied optional<QString> as maybe
    // uninitialised.
    if (textAnswers.empty() || !textAnswers.front()) {
      if (!textAnswers.empty()) textAnswers.pop_front();
      return std::nullopt;
    }
    QString answer = *textAnswers.front();
    textAnswers.pop_front();
    return answer;
  }
  std::optional<std::uint32_t> pickColor(QWidget*, std::uint32_t initial) override {
    pickedFrom.push_back(initial);
    return pop(colorAnswers);
  }
  void beepQuestion() override { ++questionBeeps; }
  void beep() override { ++beeps; }
  void setBusyCursor() override { ++busyDepth; }
  void restoreCursor() override {
    if (busyDepth > 0) --busyDepth;
  }

  std::deque<std::optional<std::filesystem::path>> openAnswers;
  std::deque<std::optional<std::filesystem::path>> saveAnswers;
  std::deque<bool> confirmAnswers;
  std::deque<SaveChanges> saveChangesAnswers;
  std::deque<std::optional<std::uint32_t>> colorAnswers;
  std::deque<std::optional<QString>> textAnswers;

  int openDialogs = 0;
  int importDialogs = 0;
  int saveDialogs = 0;
  std::vector<std::filesystem::path> saveStarts;
  std::vector<QString> confirmations;
  // The busy cursor's depth as each question was asked.
  std::vector<int> busyAtConfirmations;
  std::vector<QString> saveQuestions;
  std::vector<QString> informations;
  std::vector<QString> errors;
  std::vector<std::uint32_t> pickedFrom;
  struct TextQuestion {
    QString title;
    QString label;
    QString initial;
  };
  std::vector<TextQuestion> textQuestions;
  int questionBeeps = 0;
  int beeps = 0;
  int busyDepth = 0;

 private:
  template <typename T>
  static std::optional<T> pop(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> answer = queue.front();
    queue.pop_front();
    return answer;
  }
};
