// The words of one reading, each once, in the order they came.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace yomiku::dictionary {

// The words of one reading. Most readings have a handful, which a linear
// scan beats any hashing for; a reading with many (SKK gives some hundreds)
// gets an index.
class WordSet {
 public:
  bool contains(std::string_view word) const {
    if (!index_.empty()) return index_.contains(word);
    return std::find(words_.begin(), words_.end(), word) != words_.end();
  }
  void add(std::string_view word) {
    words_.push_back(word);
    if (!index_.empty()) {
      index_.insert(word);
    } else if (words_.size() > kLinearLimit) {
      index_.insert(words_.begin(), words_.end());
    }
  }
  // Adds word unless it is there; true when it was added.
  bool insert(std::string_view word) {
    if (contains(word)) return false;
    add(word);
    return true;
  }
  void clear() {
    words_.clear();
    // Clearing a set keeps its buckets and zeroes them all, which would cost
    // every later reading the size of the largest.
    if (!index_.empty()) index_ = {};
  }
  const std::vector<std::string_view>& words() const { return words_; }

 private:
  static constexpr std::size_t kLinearLimit = 24;
  std::vector<std::string_view> words_;
  std::unordered_set<std::string_view> index_;
};

}  // namespace yomiku::dictionary
