// Test texts are written with LF; a file under test may use any line break.
#pragma once

#include <string>
#include <string_view>

inline std::string WithLineBreak(std::string text, std::string_view lineBreak) {
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) {
    text.replace(at, 1, lineBreak);
    at += lineBreak.size();
  }
  return text;
}
