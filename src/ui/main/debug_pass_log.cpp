#include "ui/main/debug_pass_log.h"

#include <new>
#include <string_view>

#include "ui/main/main_form.h"

DebugPassLog::~DebugPassLog() {
  if (beepAsked_) form_.services.beepQuestion();
  try {
    form_.DebugOutAll(lines_);
  } catch (const std::bad_alloc&) {
    // Out of memory for the pane's text: the lines are lost, the program
    // and the pass's result are not.
  }
}

yomiku::dictionary::Logger DebugPassLog::logger() {
  return [this](std::string_view line) { lines_.emplace_back(line); };
}

std::function<void()> DebugPassLog::beepQuestion() {
  return [this] { beepAsked_ = true; };
}
