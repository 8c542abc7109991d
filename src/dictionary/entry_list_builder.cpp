/*
 * Turns lines gathered in one LF-ended text into an EntryList. If the text splits back into
 * exactly the lines added, the list adopts it whole; otherwise the recorded sizes locate each line
 * for adding singly. Joining several builders makes the same choice after testing and copying the
 * parts on threads.
 */
#include "dictionary/entry_list_builder.h"

#include <algorithm>
#include <utility>

#include "dictionary/on_threads.h"

namespace yomiku::dictionary {

namespace {

// Every line end in the text is one the builder wrote exactly when the text
// has one LF per line and no CR or NUL.
bool IsPlain(const std::string& text, std::size_t lines) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) == lines &&
         text.find('\r') == std::string::npos && text.find('\0') == std::string::npos;
}

}  // namespace

EntryList EntryListBuilder::finish() {
  EntryList list;
  std::string text = std::move(text_);
  std::vector<std::uint32_t> sizes = std::move(sizes_);
  // Moved-from containers have unspecified contents; clearing makes the builder reliably empty.
  text_.clear();
  sizes_.clear();
  if (IsPlain(text, sizes.size())) {
    list.adoptText(std::move(text));
    return list;
  }
  std::size_t at = 0;
  for (const std::uint32_t size : sizes) {
    list.add(std::string_view(text).substr(at, size));
    // Skips the line and its LF: sizes 3 and 2 start at 0 and 4.
    at += size + 1;
  }
  return list;
}

EntryList EntryListBuilder::Joined(std::vector<EntryListBuilder>& parts) {
  std::vector<std::size_t> at(parts.size() + 1, 0);
  // Parts of 6 and 4 bytes give 0, 6, 10, so threads write disjoint ranges.
  for (std::size_t k = 0; k < parts.size(); ++k) at[k + 1] = at[k] + parts[k].text_.size();
  std::string text(at.back(), '\0');
  std::vector<char> plain(parts.size(), 0);  // a char each: threads write them
  OnThreads(static_cast<unsigned>(parts.size()), [&](unsigned k) {
    const std::string& part = parts[k].text_;
    plain[k] = IsPlain(part, parts[k].sizes_.size()) ? 1 : 0;
    std::copy(part.begin(), part.end(), text.begin() + static_cast<std::ptrdiff_t>(at[k]));
  });
  if (std::all_of(plain.begin(), plain.end(), [](char p) { return p != 0; })) {
    for (EntryListBuilder& part : parts) part = EntryListBuilder();
    EntryList list;
    list.adoptText(std::move(text));
    return list;
  }
  // Frees the joined copy before whole reserves as much again.
  std::string().swap(text);
  EntryListBuilder whole(at.back());
  for (EntryListBuilder& part : parts) {
    whole.text_ += part.text_;
    whole.sizes_.insert(whole.sizes_.end(), part.sizes_.begin(), part.sizes_.end());
    part = EntryListBuilder();
  }
  return whole.finish();
}

}  // namespace yomiku::dictionary
