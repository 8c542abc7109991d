/*
 * Keeps text either in a std::string or in one large block; a non-null block_ tells which, and the
 * methods branch on it. Uninitialized makes the block form, and append moves to a bigger block
 * when the room runs out. Clearing or taking the text returns the buffer to the string form.
 */
#include "platform/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/large_buffer.h"

namespace yomiku::platform {

// The caller must fill the bytes before reading them. Size 0 stays in the string form.
TextBuffer TextBuffer::Uninitialized(std::size_t size) {
  TextBuffer buffer;
  if (size == 0) return buffer;
  // A read into fresh 4 KiB pages faults in the kernel for each: a fresh
  // process read the real dictionary (3.5 MB) in 5.5-6.2 ms that way, in
  // 2.4-3.0 ms with huge pages.
  const LargeBlock block = AllocateLarge(size);
  buffer.block_ = block.data;
  buffer.capacity_ = block.capacity;
  // Kept apart from capacity_ because FreeLarge is given the size asked for.
  buffer.asked_ = size;
  buffer.size_ = size;
  return buffer;
}

TextBuffer::TextBuffer(TextBuffer&& other) noexcept
    : string_(std::move(other.string_)),
      block_(other.block_),
      size_(other.size_),
      capacity_(other.capacity_),
      asked_(other.asked_) {
  // A moved-from std::string has unspecified content, so it is emptied explicitly.
  other.string_.clear();
  other.block_ = nullptr;
  other.size_ = other.capacity_ = 0;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  if (this != &other) {
    freeBlock();
    string_ = std::move(other.string_);
    other.string_.clear();
    block_ = other.block_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    asked_ = other.asked_;
    other.block_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

TextBuffer& TextBuffer::operator=(const TextBuffer& other) {
  // The copy is complete before the old block goes; if copying throws, this buffer is unchanged.
  if (this != &other) *this = TextBuffer(other.view());
  return *this;
}

void TextBuffer::freeBlock() {
  if (block_ == nullptr) return;
  FreeLarge(block_, asked_);
  block_ = nullptr;
  size_ = capacity_ = asked_ = 0;
}

void TextBuffer::shrinkTo(std::size_t size) {
  if (block_ != nullptr) {
    // The capacity stays, so a later append can use the room again.
    if (size < size_) size_ = size;
  } else if (size < string_.size()) {
    string_.resize(size);
  }
}

void TextBuffer::append(std::string_view text) {
  if (block_ == nullptr) {
    string_.append(text);
    return;
  }
  if (text.size() <= capacity_ - size_) {
    // The text may be this buffer's own bytes; the block does not move.
    std::memmove(block_ + size_, text.data(), text.size());
    size_ += text.size();
    return;
  }
  // Keeps the sum below from wrapping round.
  if (text.size() > std::numeric_limits<std::size_t>::max() / 2 - size_) {
    throw std::length_error("TextBuffer::append");
  }
  const std::size_t size = size_ + text.size();
  // With capacity 4096 and size 4000, adding 200 bytes asks for max(4200, 8192) = 8192. The old
  // block lives until the move, so text may point into it.
  TextBuffer grown = Uninitialized(std::max(size, capacity_ * 2));
  std::memcpy(grown.block_, block_, size_);
  std::memcpy(grown.block_ + size_, text.data(), text.size());
  // Uninitialized set this to the whole size asked for.
  grown.size_ = size;
  *this = std::move(grown);
}

void TextBuffer::clear() {
  freeBlock();
  // The swap gives up the string's storage, which clear() may keep.
  std::string().swap(string_);
}

std::string TextBuffer::takeString() && {
  if (block_ == nullptr) return std::move(string_);
  // A std::string cannot adopt the block, so this form costs a copy.
  std::string text(block_, size_);
  freeBlock();
  return text;
}

}  // namespace yomiku::platform
