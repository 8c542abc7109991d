// A writer's bytes kept in memory, for a test to compare: it takes all it is
// given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/byte_sink.h"

namespace yomiku::test {

struct MemorySink : platform::ByteSink {
  std::string bytes;
  std::size_t write(std::string_view more) override {
    bytes += more;
    return more.size();
  }
};

}  // namespace yomiku::test
