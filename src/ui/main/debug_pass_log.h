// What a long pass of the dictionary core logs, held back while it runs and
// given to the debug pane in one go when it ends, well or by an error. Its
// question beeps become one: a beep for each of 200,000 blank lines is no
// warning anyone can use, and playing them kept the window from answering.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dictionary/reading_order.h"

class TmainForm;

class DebugPassLog {
 public:
  explicit DebugPassLog(TmainForm& form) : form_(form) {}
  ~DebugPassLog();
  DebugPassLog(const DebugPassLog&) = delete;
  DebugPassLog& operator=(const DebugPassLog&) = delete;

  // To hand to the pass as its logger and its beep.
  yomiku::dictionary::Logger logger();
  std::function<void()> beepQuestion();

 private:
  TmainForm& form_;
  std::vector<std::string> lines_;
  bool beepAsked_ = false;
};
