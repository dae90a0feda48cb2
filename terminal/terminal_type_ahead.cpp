/*
 * Arriving keys enter a ring that next empties oldest first; those between paste marks collect in
 * a second array until pasteEnds queues or drops them.
 */
#include "terminal/terminal_type_ahead.h"

#include <utility>

namespace hb {

bool TypeAhead::take(Key key, Clock::time_point arrived) {
  const bool afterQuiet = arrived - lastArrival_ >= kQuiet;
  // Set for dropped keys too, so a key held down keeps putting off the end of the storm.
  lastArrival_ = arrived;
  if (inPaste_) return takePasted(std::move(key));
  if (storm_ && !afterQuiet) return false;
  storm_ = false;
  if (waiting_ == kKeys) {
    // The keys waiting go with the one that did not fit.
    waiting_ = 0;
    storm_ = true;
    return true;
  }
  queue(std::move(key));
  return false;
}

void TypeAhead::pasteBegins() {
  inPaste_ = true;
  pasteDropped_ = false;
  pastedCount_ = 0;
}

bool TypeAhead::pasteEnds() {
  if (!inPaste_) return false;
  inPaste_ = false;
  storm_ = false;
  // The bell already rang at the sixteenth pasted key.
  if (pasteDropped_) return false;
  // With 6 waiting, 9 pasted keys fit; 10 are dropped and the 6 stay.
  if (waiting_ + pastedCount_ > kKeys) return true;
  for (std::size_t i = 0; i < pastedCount_; ++i) queue(std::move(pasted_[i]));
  return false;
}

std::optional<Key> TypeAhead::next() {
  if (waiting_ == 0) return std::nullopt;
  Key key = std::move(keys_[first_]);
  first_ = (first_ + 1) % kKeys;
  --waiting_;
  return key;
}

bool TypeAhead::takePasted(Key key) {
  if (pasteDropped_) return false;
  if (pastedCount_ == kKeys) {
    pasteDropped_ = true;
    return true;
  }
  pasted_[pastedCount_++] = std::move(key);
  return false;
}

void TypeAhead::queue(Key key) {
  // Callers ensure a free slot; with first_ 13 and 4 waiting, the key goes to slot 2.
  keys_[(first_ + waiting_) % kKeys] = std::move(key);
  ++waiting_;
}

}  // namespace hb
