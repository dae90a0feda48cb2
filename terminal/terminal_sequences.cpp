#include "terminal/terminal_sequences.h"

#include <algorithm>
#include <charconv>

#include "terminal/terminal_keys.h"

namespace hb {
namespace {

constexpr unsigned char kEsc = 0x1B;

// No terminal sends a longer sequence; one that runs past this is one
// unnamed key, whether it arrives whole or is cut off while it comes.
constexpr std::size_t kLongestSequence = 32;

struct Named {
  NamedKey key;
  Modifiers held;
};

// What a run of bytes means before it is a PC key: a typed character, a
// named key and its modifiers, a paste mark, or a key already decided.
using Meaning = std::variant<char32_t, Named, PasteMark, Key>;

// A run of bytes that means one thing; length 0 while the bytes so far
// may be the start of a longer run.
struct Token {
  std::size_t length = 0;
  Meaning meaning{};
};

Token unnamed(std::size_t length) { return {length, kUnnamedKey}; }

// The sequences that end in ~, by their number: the VT220's keys as xterm,
// tmux, screen and the Linux console send them.
struct NumberedKey {
  unsigned number;
  NamedKey key;
  Modifiers held = 0;
};

constexpr NumberedKey kNumberedKeys[] = {
    {1, NamedKey::Home}, {2, NamedKey::Insert}, {3, NamedKey::Delete}, {4, NamedKey::End},
    {5, NamedKey::PageUp}, {6, NamedKey::PageDown}, {7, NamedKey::Home}, {8, NamedKey::End},
    {11, NamedKey::F1}, {12, NamedKey::F2}, {13, NamedKey::F3}, {14, NamedKey::F4}, {15, NamedKey::F5},
    {17, NamedKey::F6}, {18, NamedKey::F7}, {19, NamedKey::F8}, {20, NamedKey::F9}, {21, NamedKey::F10},
    {23, NamedKey::F11}, {24, NamedKey::F12},
    // F13 to F20: what the Linux console and rxvt send for Shift with F3 to F10.
    {25, NamedKey::F3, kShift}, {26, NamedKey::F4, kShift}, {28, NamedKey::F5, kShift},
    {29, NamedKey::F6, kShift}, {31, NamedKey::F7, kShift}, {32, NamedKey::F8, kShift},
    {33, NamedKey::F9, kShift}, {34, NamedKey::F10, kShift},
};

// The sequences named by their last letter, after CSI or SS3.
struct LetteredKey {
  char final;
  NamedKey key;
};

constexpr LetteredKey kLetteredKeys[] = {
    {'A', NamedKey::Up}, {'B', NamedKey::Down}, {'C', NamedKey::Right}, {'D', NamedKey::Left},
    {'E', NamedKey::Centre}, {'G', NamedKey::Centre},  // keypad 5: xterm's, the Linux console's
    {'F', NamedKey::End}, {'H', NamedKey::Home},
    {'P', NamedKey::F1}, {'Q', NamedKey::F2}, {'R', NamedKey::F3}, {'S', NamedKey::F4},
    {'Z', NamedKey::BackTab},
};

// The keypad in keypad transmit mode, SS3 and a letter. Its digit keys
// come so only with Num Lock off (with it on, terminals send the digits
// themselves): they are the PC's keypad cursor and editing keys. Enter and
// the signs type their characters either way.
constexpr LetteredKey kKeypadKeys[] = {
    {'p', NamedKey::Insert}, {'q', NamedKey::End}, {'r', NamedKey::Down}, {'s', NamedKey::PageDown},
    {'t', NamedKey::Left}, {'u', NamedKey::Centre}, {'v', NamedKey::Right}, {'w', NamedKey::Home},
    {'x', NamedKey::Up}, {'y', NamedKey::PageUp}, {'n', NamedKey::Delete},
};
constexpr std::string_view kKeypadFinals = "MXjklmo";
constexpr std::string_view kKeypadTyped = "\r=*+,-/";
static_assert(kKeypadFinals.size() == kKeypadTyped.size());

// rxvt's arrows with a modifier: Shift after CSI, Ctrl after SS3, the
// arrow by a small letter.
constexpr LetteredKey kRxvtArrows[] = {
    {'a', NamedKey::Up}, {'b', NamedKey::Down}, {'c', NamedKey::Right}, {'d', NamedKey::Left}};

// The endings of the numbered keys: "~" alone, and rxvt's "$" for Shift,
// "^" for Ctrl and "@" for both.
struct NumberedEnding {
  char final;
  Modifiers held;
};
constexpr NumberedEnding kNumberedEndings[] = {{'~', 0}, {'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift}};

template <std::size_t N>
std::optional<NamedKey> keyOf(const LetteredKey (&table)[N], char final) {
  for (const LetteredKey& k : table)
    if (k.final == final) return k.key;
  return std::nullopt;
}

std::optional<NamedKey> letteredKey(char final) { return keyOf(kLetteredKeys, final); }

std::optional<Modifiers> numberedEnding(char final) {
  for (const NumberedEnding& e : kNumberedEndings)
    if (e.final == final) return e.held;
  return std::nullopt;
}

// The number a sequence starts with (1 when it has none) and the modifiers
// of xterm's second parameter, "1;5" for Ctrl. SS3 sequences of older
// terminals carry the modifier alone ("ESC O 5 P"). None for a parameter
// that is no number (a private marker such as "?").
struct Parameters {
  unsigned number = 1;
  Modifiers held = 0;
};

std::optional<Parameters> parametersOf(std::string_view text, bool modifierAlone) {
  if (text.find_first_not_of("0123456789;:") != std::string_view::npos) return std::nullopt;
  unsigned fields[2] = {1, 1};
  std::size_t count = 0;
  for (std::size_t start = 0; count < 2;) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    // A sub-parameter after a colon adds nothing a PC key needs.
    const std::string_view field = text.substr(start, end - start);
    const std::string_view number = field.substr(0, field.find(':'));
    if (!number.empty() &&
        std::from_chars(number.data(), number.data() + number.size(), fields[count]).ec != std::errc{})
      return std::nullopt;
    ++count;
    if (end == text.size()) break;
    start = end + 1;
  }
  if (modifierAlone && count == 1) return Parameters{1, fields[0] > 1 ? fields[0] - 1 : 0};
  return Parameters{fields[0], count == 2 && fields[1] > 1 ? fields[1] - 1 : 0};
}

Meaning csiMeaning(std::string_view parameters, char final) {
  const auto p = parametersOf(parameters, false);
  if (!p) return kUnnamedKey;
  if (const auto ending = numberedEnding(final)) {
    if (final == '~' && p->number == 200) return PasteMark::Begins;
    if (final == '~' && p->number == 201) return PasteMark::Ends;
    for (const NumberedKey& k : kNumberedKeys)
      if (k.number == p->number) return Named{k.key, k.held | p->held | *ending};
    return kUnnamedKey;
  }
  if (auto key = letteredKey(final)) return Named{*key, p->held};
  if (auto key = keyOf(kRxvtArrows, final); key && parameters.empty()) return Named{*key, kShift};
  return kUnnamedKey;
}

Meaning ss3Meaning(std::string_view parameters, char final) {
  const auto p = parametersOf(parameters, true);
  if (!p) return kUnnamedKey;
  if (const std::size_t i = kKeypadFinals.find(final); i != std::string_view::npos)
    return static_cast<char32_t>(kKeypadTyped[i]);
  if (auto key = keyOf(kKeypadKeys, final)) return Named{*key, p->held};
  if (auto key = letteredKey(final)) return Named{*key, p->held};
  if (auto key = keyOf(kRxvtArrows, final); key && parameters.empty()) return Named{*key, kCtrl};
  return kUnnamedKey;
}

bool isParameter(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// A CSI or SS3 sequence: parameters, intermediates, a final byte, from the
// byte after "ESC [" or "ESC O". A byte no sequence holds ends it early,
// as one unnamed key, and is read on its own.
Token controlSequence(std::string_view rest, bool final, bool ss3) {
  std::size_t i = 2;
  while (i < rest.size() && isParameter(static_cast<unsigned char>(rest[i]))) ++i;
  const std::size_t parametersEnd = i;
  // rxvt ends a numbered key with "$" for Shift, a byte that would
  // otherwise be an intermediate waiting for its final.
  if (!ss3 && i < rest.size() && rest[i] == '$' && i > 2)
    return {i + 1, csiMeaning(rest.substr(2, parametersEnd - 2), '$')};
  while (i < rest.size() && isIntermediate(static_cast<unsigned char>(rest[i]))) ++i;
  if (i == rest.size()) return final ? unnamed(i) : Token{};
  if (!isFinal(static_cast<unsigned char>(rest[i]))) return unnamed(i);
  if (i != parametersEnd) return unnamed(i + 1);
  const std::string_view parameters = rest.substr(2, parametersEnd - 2);
  return {i + 1, ss3 ? ss3Meaning(parameters, rest[i]) : csiMeaning(parameters, rest[i])};
}

// The Linux console's F1 to F5: "ESC [ [" and A to E.
Token linuxFunctionKey(std::string_view rest, bool final) {
  if (rest.size() < 4) return final ? unnamed(rest.size()) : Token{};
  const char last = rest[3];
  if (last >= 'A' && last <= 'E')
    return {4, Named{static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (last - 'A')), 0}};
  return unnamed(isFinal(static_cast<unsigned char>(last)) ? 4 : 3);
}

// A character in UTF-8; a byte that cannot begin one, or a character broken
// off, is one unnamed key.
Token utf8Character(std::string_view rest, bool final) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return unnamed(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == rest.size()) return final ? unnamed(i) : Token{};
    const auto next = static_cast<unsigned char>(rest[i]);
    if (next < low || next > high) return unnamed(i);
    value = value << 6 | (next & 0x3Fu);
    low = 0x80;
    high = 0xBF;
  }
  return {length, value};
}

Token characterToken(std::string_view rest, bool final) {
  const auto first = static_cast<unsigned char>(rest[0]);
  if (first < 0x80) return {1, static_cast<char32_t>(first)};
  return utf8Character(rest, final);
}

Meaning withAlt(const Meaning& meaning) {
  if (const auto* typed = std::get_if<char32_t>(&meaning)) return altKey(*typed);
  if (const auto* named = std::get_if<Named>(&meaning)) return Named{named->key, named->held | kAlt};
  return kUnnamedKey;
}

// Esc: a sequence, Alt with the key after it, or the Esc key alone. An Esc
// after Esc is Alt with Esc unless a sequence follows it (rxvt's Alt and
// an arrow), so a run of them is read two at a time.
Token escapeToken(std::string_view rest, bool final, bool altMayFollow) {
  const Token esc{1, static_cast<char32_t>(kEsc)};
  if (rest.size() == 1) return final ? esc : Token{};
  const char second = rest[1];
  if (second == '[' || second == 'O') {
    // "ESC [" with nothing after it in time, or with a byte no sequence
    // begins with, is Alt with the bracket or the letter.
    const bool sequence = rest.size() == 2 ? !final : rest[2] >= 0x20 && rest[2] <= 0x7E;
    if (sequence && second == 'O') return controlSequence(rest, final, true);
    if (sequence) return rest.size() > 2 && rest[2] == '[' ? linuxFunctionKey(rest, final)
                                                           : controlSequence(rest, final, false);
  }
  if (!altMayFollow) return esc;
  const std::string_view after = rest.substr(1);
  const Token key = static_cast<unsigned char>(second) == kEsc ? escapeToken(after, final, false)
                                                               : characterToken(after, final);
  if (key.length == 0) return Token{};
  // An Esc just before a paste mark is the Esc key: the mark stays a mark.
  if (std::holds_alternative<PasteMark>(key.meaning) && key.length < kLongestSequence) return esc;
  return {key.length + 1, withAlt(key.meaning)};
}

Token tokenAt(std::string_view rest, bool final) {
  if (static_cast<unsigned char>(rest[0]) == kEsc) return escapeToken(rest, final, true);
  return characterToken(rest, final);
}

Decoded decodedOf(const Meaning& meaning) {
  if (const auto* typed = std::get_if<char32_t>(&meaning)) return characterKey(*typed);
  if (const auto* named = std::get_if<Named>(&meaning)) return namedKey(named->key, named->held);
  if (const auto* mark = std::get_if<PasteMark>(&meaning)) return *mark;
  return std::get<Key>(meaning);
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  bytes_.erase(0, at_);
  expiredEnd_ -= std::min(expiredEnd_, at_);
  at_ = 0;
  bytes_.append(bytes);
}

void KeyDecoder::expire() {
  expiredEnd_ = bytes_.size();
  skipping_ = false;
}

std::optional<Decoded> KeyDecoder::next() {
  if (skipping_) skipRestOfSequence();
  if (at_ == bytes_.size()) return std::nullopt;
  // What was held when the delay ran out is read as it stands, up to where
  // the bytes that came after it begin.
  const bool expired = at_ < expiredEnd_;
  std::string_view rest(bytes_);
  rest = rest.substr(at_, expired ? expiredEnd_ - at_ : std::string_view::npos);
  const Token token = tokenAt(rest, expired);
  if (token.length == 0) {
    if (rest.size() <= kLongestSequence) return std::nullopt;
    // Only a control sequence grows this long unfinished: it is held no
    // longer, and what is left of it is skipped as it comes.
    const std::size_t introducer = rest.find_first_not_of(static_cast<char>(kEsc));
    skippingCsi_ = introducer != std::string_view::npos && rest[introducer] == '[';
    at_ = bytes_.size();
    skipping_ = true;
    skippingIntermediates_ = isIntermediate(static_cast<unsigned char>(bytes_.back()));
    return kUnnamedKey;
  }
  at_ += token.length;
  // As long a sequence arriving whole is the same one key.
  if (token.length > kLongestSequence) return kUnnamedKey;
  return decodedOf(token.meaning);
}

// The rest of a sequence cut off as too long, up to and with its final
// byte, as controlSequence would have read it: parameters, intermediates.
void KeyDecoder::skipRestOfSequence() {
  while (at_ < bytes_.size()) {
    const auto c = static_cast<unsigned char>(bytes_[at_]);
    if (isParameter(c) && !skippingIntermediates_) {
      ++at_;
      continue;
    }
    if (c == '$' && skippingCsi_ && !skippingIntermediates_) {
      ++at_;
      skipping_ = false;
      return;
    }
    if (isIntermediate(c)) {
      skippingIntermediates_ = true;
      ++at_;
      continue;
    }
    if (isFinal(c)) ++at_;
    skipping_ = false;
    return;
  }
}

}  // namespace hb
