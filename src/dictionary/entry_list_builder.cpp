#include "dictionary/entry_list_builder.h"

#include <algorithm>
#include <utility>

namespace yomiku::dictionary {

EntryList EntryListBuilder::finish() {
  EntryList list;
  std::string text = std::move(text_);
  std::vector<std::uint32_t> sizes = std::move(sizes_);
  text_.clear();
  sizes_.clear();
  // Every line end in the text is one the builder wrote exactly when the text
  // has one LF per line and no CR or NUL.
  const std::size_t lfs = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  const bool plain = lfs == sizes.size() && text.find('\r') == std::string::npos &&
                     text.find('\0') == std::string::npos;
  if (plain) {
    list.adoptText(std::move(text));
    return list;
  }
  std::size_t at = 0;
  for (const std::uint32_t size : sizes) {
    list.add(std::string_view(text).substr(at, size));
    at += size + 1;
  }
  return list;
}

}  // namespace yomiku::dictionary
