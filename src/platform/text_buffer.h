// The bytes of a file or of the entry list's arena: one block of memory that
// a read can fill straight from the kernel, or a std::string taken over as it
// is.
//
// A std::string cannot be given a size without its bytes being written
// first (C++20 has no resize_and_overwrite), and the allocator places a large
// string where the kernel's 2 MiB pages do not fit it. Reading a dictionary
// into one costs a zero fill, or a copy through a small buffer, and a page
// fault for every 4 KiB: together more than the read itself. A block of
// Uninitialized(size) is written only by whoever fills it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace yomiku::platform {

class TextBuffer {
 public:
  TextBuffer() = default;
  // Takes the string's storage: a conversion's result becomes the buffer
  // without a copy.
  TextBuffer(std::string text) : string_(std::move(text)) {}  // NOLINT: implicit on purpose
  explicit TextBuffer(std::string_view text) : string_(text) {}

  // size bytes whose values are unspecified until written. A large block is
  // aligned to, and advised for, the kernel's huge pages (AdviseHugePages).
  // Throws std::bad_alloc.
  static TextBuffer Uninitialized(std::size_t size);

  TextBuffer(TextBuffer&& other) noexcept;
  TextBuffer& operator=(TextBuffer&& other) noexcept;
  TextBuffer(const TextBuffer& other) : TextBuffer(other.view()) {}
  TextBuffer& operator=(const TextBuffer& other);
  ~TextBuffer() { freeBlock(); }

  char* data() { return block_ != nullptr ? block_ : string_.data(); }
  const char* data() const { return block_ != nullptr ? block_ : string_.data(); }
  std::size_t size() const { return block_ != nullptr ? size_ : string_.size(); }
  std::size_t capacity() const { return block_ != nullptr ? capacity_ : string_.capacity(); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose

  // Drops the bytes from size on; size must not exceed size().
  void shrinkTo(std::size_t size);
  // Grows as a std::string does; throws std::bad_alloc.
  void append(std::string_view text);
  // Empty, its memory given back.
  void clear();
  // The bytes as a std::string: the one it holds, or a copy of its block.
  std::string takeString() &&;

 private:
  void freeBlock();

  std::string string_;
  char* block_ = nullptr;  // when set, the bytes are here and string_ is empty
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t asked_ = 0;  // what the block was allocated for (AllocateLarge)
};

}  // namespace yomiku::platform
