/*
 * The constructor starts run on a thread, and wait runs it itself if none could start. run leaves
 * its outcome in plain members with no lock, so the join in wait must come before take, which does
 * not join.
 */
#include "ui/main/preloaded_dictionary.h"

#include <system_error>
#include <utility>

#include "platform/file_io.h"

PreloadedDictionary::PreloadedDictionary(std::filesystem::path file) : file_(std::move(file)) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: wait runs the read and the load itself.
  }
}

PreloadedDictionary::~PreloadedDictionary() {
  if (thread_.joinable()) thread_.join();
}

void PreloadedDictionary::run() {
  // Set before anything can fail, so that wait, reading it after the join, never repeats a failed
  // run.
  done_ = true;
  yomiku::platform::TextBuffer bytes;
  try {
    bytes = yomiku::platform::ReadWholeFile(file_);
  } catch (...) {
    // Kept, since an exception leaving the thread's function would end the program.
    readFailure_ = std::current_exception();
    return;
  }
  try {
    loaded_ = yomiku::dictionary::LoadDictionary(
        std::move(bytes), [this](std::string_view line) { lines_.emplace_back(line); },
        [this] { beepAsked_ = true; });
  } catch (...) {
    loadFailure_ = std::current_exception();
  }
}

void PreloadedDictionary::wait() {
  if (thread_.joinable()) thread_.join();
  if (!done_) run();
  if (readFailure_) std::rethrow_exception(readFailure_);
}

yomiku::dictionary::LoadedDictionary PreloadedDictionary::take(
    const yomiku::dictionary::Logger& log, const std::function<void()>& beep) {
  for (const std::string& line : lines_) log(line);
  lines_.clear();
  if (beepAsked_) beep();
  beepAsked_ = false;
  if (loadFailure_) std::rethrow_exception(std::exchange(loadFailure_, nullptr));
  return std::move(loaded_);
}
