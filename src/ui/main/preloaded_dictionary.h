// The dictionary named on the command line, read and loaded on a thread of
// its own from the program's first moments, while the window is still being
// made: the window then only takes the result. What the load logs and
// whether it asked for a beep are kept for the window's pane; a failure is
// kept and rethrown where the window would have met it.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/load_dictionary.h"

class PreloadedDictionary {
 public:
  explicit PreloadedDictionary(std::filesystem::path file);
  ~PreloadedDictionary();  // waits for the thread
  PreloadedDictionary(const PreloadedDictionary&) = delete;
  PreloadedDictionary& operator=(const PreloadedDictionary&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Waits until the read and the load are over (runs them here when no
  // thread could be had), then rethrows the read's failure.
  void wait();
  // After wait: hands the load's log lines and beep to log and beep, then
  // rethrows the load's failure or gives the dictionary (once).
  yomiku::dictionary::LoadedDictionary take(const yomiku::dictionary::Logger& log,
                                            const std::function<void()>& beep);

 private:
  void run();

  std::filesystem::path file_;
  std::exception_ptr readFailure_;
  std::exception_ptr loadFailure_;
  std::vector<std::string> lines_;
  bool beepAsked_ = false;
  bool done_ = false;
  yomiku::dictionary::LoadedDictionary loaded_;
  std::thread thread_;
};
