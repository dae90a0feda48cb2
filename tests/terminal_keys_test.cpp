// The terminal's keys without a terminal: the sequences of xterm, the Linux
// console, tmux and screen as PC keys, Alt chords, characters code page 437
// lacks, sequences that arrive in pieces or with the escape delay between,
// and the type-ahead's bound on storms of keys and on pastes.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "terminal/terminal_keys.h"
#include "terminal/terminal_sequences.h"
#include "terminal/terminal_type_ahead.h"
#include "tests/support/table_test.h"

namespace hb {

void PrintTo(const Key& key, std::ostream* out) {
  for (unsigned char c : key.code()) *out << (c < 0x10 ? " 0" : " ") << std::hex << static_cast<int>(c) << std::dec;
}

namespace {

using test::expectResultMatches;

Key ext(int scan) { return Key::extended(static_cast<char>(scan)); }
Key chr(char c) { return Key::character(c); }
const Key kNone = kUnnamedKey;

// The keys of bytes that arrive in pieces; "" between two pieces is the
// escape delay passing with nothing more, as it does after the last.
std::vector<Key> keysOfPieces(const std::vector<std::string>& pieces) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  auto collect = [&] {
    while (auto decoded = decoder.next()) keys.push_back(std::get<Key>(*decoded));
  };
  for (const std::string& piece : pieces) {
    if (piece.empty()) decoder.expire();
    decoder.feed(piece);
    collect();
  }
  decoder.expire();
  collect();
  EXPECT_FALSE(decoder.holding());
  return keys;
}

std::vector<Key> keysOf(const std::string& bytes) { return keysOfPieces({bytes}); }

TEST(TerminalSequences, XtermsKeysAsThePcKeyboardReportsThem) {
  expectResultMatches<std::string, std::vector<Key>>(
      {
          // The cursor keys in both of xterm's modes, the editing keys.
          {"\x1b[A\x1b[B\x1b[C\x1b[D", {ext(0x48), ext(0x50), ext(0x4D), ext(0x4B)}},
          {"\x1bOA\x1bOD\x1b[H\x1b[F\x1bOH\x1bOF", {ext(0x48), ext(0x4B), ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
          {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(0x52), ext(0x53), ext(0x49), ext(0x51)}},
          {"\x1b[E\x1bOE", {ext(0x4C), ext(0x4C)}},  // keypad 5
          // F1 to F12.
          {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
           {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E), ext(0x3F), ext(0x40), ext(0x44), ext(0x85), ext(0x86)}},
          // Shift, Ctrl and Alt with the function keys.
          {"\x1b[1;2P\x1b[21;2~\x1b[1;5P\x1b[21;5~\x1b[1;3P\x1b[21;3~",
           {ext(0x54), ext(0x5D), ext(0x5E), ext(0x67), ext(0x68), ext(0x71)}},
          {"\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~",
           {ext(0x87), ext(0x88), ext(0x89), ext(0x8A), ext(0x8B), ext(0x8C)}},
          {"\x1bO2P\x1bO5S", {ext(0x54), ext(0x61)}},  // older xterms and Konsole
          // Ctrl with the cursor keys; Shift leaves them as they are.
          {"\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[6;5~\x1b[1;5H\x1b[5;5~\x1b[1;5A\x1b[1;5B",
           {ext(0x73), ext(0x74), ext(0x75), ext(0x76), ext(0x77), ext(0x84), ext(0x8D), ext(0x91)}},
          {"\x1b[1;2D\x1b[1;5E\x1b[3;5~", {ext(0x4B), ext(0x8F), ext(0x93)}},
          // Alt is stronger than Ctrl and Shift; Meta is Alt.
          {"\x1b[1;3D\x1b[1;7D\x1b[1;8C\x1b[1;9A", {ext(0x9B), ext(0x9B), ext(0x9D), ext(0x98)}},
          {"\x1b[Z", {ext(0x0F)}},  // Shift-Tab
      },
      keysOf);
}

TEST(TerminalSequences, TheLinuxConsolesTmuxsAndScreensKeys) {
  expectResultMatches<std::string, std::vector<Key>>(
      {
          {"\x1b[[A\x1b[[B\x1b[[E", {ext(0x3B), ext(0x3C), ext(0x3F)}},
          {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
          {"\x1b[G", {ext(0x4C)}},
          // Shift with F3 to F10 comes as F13 to F20.
          {"\x1b[25~\x1b[26~\x1b[28~\x1b[34~", {ext(0x56), ext(0x57), ext(0x58), ext(0x5D)}},
          // The keypad in application mode types its characters.
          {"\x1bOq\x1bOu\x1bOy\x1bOp\x1bOn\x1bOk\x1bOM", {chr('1'), chr('5'), chr('9'), chr('0'), chr('.'), chr('+'), chr(kEnter)}},
      },
      keysOf);
}

TEST(TerminalSequences, EscBeforeAKeyIsAltWithIt) {
  expectResultMatches<std::string, std::vector<Key>>(
      {
          {"\x1b" "1\x1b" "9\x1b" "0\x1b-\x1b=", {ext(0x78), ext(0x80), ext(0x81), ext(0x82), ext(0x83)}},
          {"\x1bq\x1bp\x1b" "a\x1bl\x1bz\x1bm", {ext(0x10), ext(0x19), ext(0x1E), ext(0x26), ext(0x2C), ext(0x32)}},
          {"\x1b" "E\x1bS", {ext(0x12), ext(0x1F)}},  // with Shift too
          {"\x1b[\x1b;\x1b/\x1b[", {ext(0x1A), ext(0x27), ext(0x35), ext(0x1A)}},
          {"\x1b\r\x1b\x7f\x1b\t\x1b\x1b", {ext(0x1C), ext(0x0E), ext(0xA5), ext(0x01)}},
          {"\x1b ", {chr(' ')}},
          {"\x1bO", {ext(0x18)}},          // Alt-O, not a sequence cut short
          {"\x1b\x1b[A", {ext(0x98)}},     // rxvt's Alt with an arrow
          {"\x1b\x1b" "1", {ext(0x01), chr('1')}},
          {"\x1b\xc3\xa9\x1b!\x1b\x01", {kNone, kNone, kNone}},  // chords the PC had no code for
          {"\x1b", {chr('\x1b')}},         // Esc alone
      },
      keysOf);
}

TEST(TerminalSequences, WhatNoPcKeyMatchesIsOneKeyNeverCharacters) {
  const std::string tooLong = "\x1b[" + std::string(40, '1') + ";5A";
  expectResultMatches<std::string, std::vector<Key>>(
      {
          {"\x1b[99~\x1b[?1;2c\x1b[1;5Z\x1b[1 q\x1bOz\x1b[M", {kNone, kNone, kNone, kNone, kNone, kNone}},
          {"\x1b[1\x01", {kNone, chr('\x01')}},  // broken off by a byte no sequence holds
          {tooLong + "x", {kNone, chr('x')}},
          {"\x1b[[Z\x1b[[", {kNone, kNone}},
          {"\x1b[1;", {kNone}},
      },
      keysOf);
}

TEST(TerminalSequences, CharactersCodePage437LacksAreOneKeyEach) {
  expectResultMatches<std::string, std::vector<Key>>(
      {
          {"a\xc3\xa9\xc2\xbd\xe2\x95\xac\xe2\x98\xba", {chr('a'), chr('\x82'), chr('\xAB'), chr('\xCE'), chr('\x01')}},
          {"\xe2\x82\xac\xe4\xb8\xad\xef\xbc\x91\xf0\x9f\x98\x80", {kNone, kNone, kNone, kNone}},  // € 中 １ 😀
          // Bytes that are no UTF-8: each run that breaks off is one key.
          {"\xff\xc3\xe2\x82" "A\xed\xa0\x80", {kNone, kNone, kNone, chr('A'), kNone, kNone, kNone}},
          {"\xc3", {kNone}},
          // Control keys as the PC typed them; NUL is Ctrl-2.
          {"\r\n\x7f\x08\t\x13", {chr(kEnter), chr(kEnter), chr(kBackspace), chr(kBackspace), chr('\t'), chr('\x13')}},
          {std::string(1, '\0'), {ext(0x03)}},
      },
      keysOf);
}

TEST(TerminalSequences, PiecesWithinTheDelayAreOneKeyTheDelayBetweenThemParts) {
  expectResultMatches<std::vector<std::string>, std::vector<Key>>(
      {
          {{"\x1b", "[", "1;5", "D"}, {ext(0x73)}},
          {{"\x1b", "1"}, {ext(0x78)}},
          {{"\xe2\x82", "\xac"}, {kNone}},
          {{"\xc3", "\xa9"}, {chr('\x82')}},
          {{"\x1b", "", "1"}, {chr('\x1b'), chr('1')}},
          {{"\x1b[", "", "A"}, {ext(0x1A), chr('A')}},
          {{"\x1b[1;", "", "5D"}, {kNone, chr('5'), chr('D')}},
          {{"\xc3", "", "\xa9"}, {kNone, kNone}},
          // A sequence too long to be one is skipped to its end, whatever
          // the pieces; after the delay a digit is a digit again.
          {{"\x1b[" + std::string(40, '1'), std::string(40, '1'), "~x"}, {kNone, chr('x')}},
          {{"\x1b[" + std::string(40, '1'), "", "1"}, {kNone, chr('1')}},
      },
      keysOfPieces);
}

TEST(TerminalSequences, ThePasteMarksAreMarksNotKeys) {
  KeyDecoder decoder;
  decoder.feed("\x1b[200~ab\x1b[201~\x1b\x1b[200~");
  std::vector<Decoded> decoded;
  while (auto d = decoder.next()) decoded.push_back(*d);
  decoder.expire();
  while (auto d = decoder.next()) decoded.push_back(*d);
  // An Esc pasted last stays Esc: the end mark after it is still a mark.
  EXPECT_EQ(decoded, (std::vector<Decoded>{PasteMark::Begins, chr('a'), chr('b'), PasteMark::Ends, chr('\x1b'),
                                           PasteMark::Begins}));
}

// What the program reads from keys arriving in the type-ahead, and how many
// bells ring. The script: a character is a key arriving, "+" lets 100 ms
// pass, "~" a second, "r" is the program reading a key, "[" and "]" are
// the paste marks. Keys still waiting at the end are read then.
struct Read {
  std::string keys;
  int bells = 0;
  friend bool operator==(const Read&, const Read&) = default;
};

void PrintTo(const Read& r, std::ostream* out) { *out << '"' << r.keys << "\", " << r.bells << " bells"; }

Read readThrough(const std::string& script) {
  using namespace std::chrono_literals;
  TypeAhead typeAhead;
  TypeAhead::Clock::time_point now{};
  Read read;
  for (char c : script) {
    switch (c) {
      case '+': now += 100ms; break;
      case '~': now += 1s; break;
      case 'r':
        if (auto key = typeAhead.next()) read.keys += key->plain();
        break;
      case '[': typeAhead.pasteBegins(); break;
      case ']': read.bells += typeAhead.pasteEnds(); break;
      default: read.bells += typeAhead.take(chr(c), now); break;
    }
  }
  while (auto key = typeAhead.next()) read.keys += key->plain();
  return read;
}

TEST(TerminalTypeAhead, AStormIsDroppedWithOneBellAndTheNextKeyAfterItTaken) {
  const std::string fifteen = "123456789012345", sixteen = fifteen + "6";
  expectResultMatches<std::string, Read>(
      {
          {fifteen, {fifteen, 0}},
          {sixteen, {"", 1}},
          {"a" + std::string(5000, '9') + "~x", {"x", 1}},
          // Keys read make room as they go.
          {"ar" + fifteen, {"a" + fifteen, 0}},
          // A key held down: the storm goes on while the keys come close
          // together, and ends when the keyboard has been quiet.
          {sixteen + "+7+7+7+7r+7~x", {"x", 1}},
          {sixteen + "~" + sixteen + "~y", {"y", 2}},
          // Keys typed slowly while the program is busy are all kept.
          {"1+2+3+4+5+6+7+8+9+0+1+2+3+4+5", {fifteen, 0}},
      },
      readThrough);
}

TEST(TerminalTypeAhead, AMarkedPasteIsTakenWholeOrDroppedWhole) {
  const std::string fifteen = "123456789012345";
  expectResultMatches<std::string, Read>(
      {
          {"[" + fifteen + "]", {fifteen, 0}},
          {"[" + fifteen + "6]", {"", 1}},
          {"[" + std::string(5000, '9') + "]", {"", 1}},
          // Beside the keys waiting, or not at all; and the key after it
          // needs no quiet.
          {"ab[" + std::string(13, '9') + "]", {"ab" + std::string(13, '9'), 0}},
          {"ab[" + std::string(14, '9') + "]c", {"abc", 1}},
          {"[" + std::string(20, '9') + "]x[12]", {"x12", 1}},
      },
      readThrough);
}

}  // namespace
}  // namespace hb
