// Where a writer hands its bytes: a file, a buffer, or in a test one that
// stops part-way as a full disk does.
#pragma once

#include <cstddef>
#include <string_view>

namespace yomiku::platform {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Stores as many of the bytes as it can and says how many that was; fewer
  // than given means it could take no more.
  virtual std::size_t write(std::string_view bytes) = 0;
};

}  // namespace yomiku::platform
