#include "terminal/terminal_keys.h"

#include <utility>

#include "console/cp437.h"

namespace hb {

std::optional<Key> characterKey(char32_t typed) {
  if (typed == U'\r' || typed == U'\n') return Key::character(kEnter);
  if (typed == 0x08 || typed == 0x7F) return Key::character(kBackspace);
  if (typed < 0x80) return Key::character(static_cast<char>(typed));
  if (auto code = unicodeToCp437(typed)) return Key::character(static_cast<char>(*code));
  return std::nullopt;
}

void TypeAhead::pasteBegins() {
  inPaste_ = true;
  pasted_ = 0;
  cut_ = false;
}

void TypeAhead::pasteEnds() { inPaste_ = false; }

bool TypeAhead::take(Key key) {
  if (inPaste_ && pasted_ == kPastedKeys) {
    const bool firstDropped = !cut_;
    cut_ = true;
    return firstDropped;
  }
  if (inPaste_) ++pasted_;
  keys_.push_back(std::move(key));
  return false;
}

std::optional<Key> TypeAhead::next() {
  if (keys_.empty()) return std::nullopt;
  Key key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace hb
