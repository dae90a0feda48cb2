// The terminal's keys without a terminal: the sequences of xterm,
// rxvt-unicode, st, xfce4-terminal, Konsole, GNOME Terminal, the Linux
// console, tmux and screen as PC keys, Alt chords, characters code page 437
// lacks, sequences that arrive in pieces or with the escape delay between,
// and the type-ahead's bound on storms of keys and on pastes.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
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

// The six terminals, as each sets TERM, and whether its bytes below were
// captured from it running under Xvfb with the keys typed by xdotool, or
// taken from its terminfo entry and documented behaviour. Each runs in
// keypad transmit mode (its TERM's smkx) and with Esc for Alt asked, as
// the program runs it, and with Num Lock off.
struct Terminal {
  const char* name;
  const char* term;
  bool captured;
};
constexpr Terminal kTerminals[] = {
    {"xterm", "xterm", true},
    {"rxvt-unicode", "rxvt-unicode-256color", true},
    {"st", "st-256color", true},
    {"xfce4-terminal", "xterm-256color", false},
    {"konsole", "xterm-256color", false},
    {"gnome-terminal", "xterm-256color", false},
};

// A PC key and what each terminal sends for it; nullptr where the terminal
// keeps the key for itself (F1, F10 and menu letters, its scrolling and
// pasting keys, rxvt-unicode's Alt+S search, Konsole's Shift+F1), sends
// another PC key (rxvt's Shift+F1 and Shift+F2 are F11 and F12) or drops the
// modifier (st's Ctrl and Alt with Home, Alt with the editing keys).
struct SentKey {
  const char* name;
  Key pc;
  const char* sent[std::size(kTerminals)];
};

TEST(TerminalSequences, EveryTerminalsPcKeysAsThePcKeyboardReportsThem) {
  const SentKey keys[] = {
    {"F1", ext(0x3B), {"\x1bOP", "\x1b[11~", "\x1bOP", nullptr, "\x1bOP", nullptr}},
    {"Shift+F1", ext(0x54), {"\x1b[1;2P", nullptr, "\x1b[1;2P", "\x1b[1;2P", nullptr, "\x1b[1;2P"}},
    {"Ctrl+F1", ext(0x5E), {"\x1b[1;5P", "\x1b[11^", "\x1b[1;5P", "\x1b[1;5P", "\x1b[1;5P", "\x1b[1;5P"}},
    {"Alt+F1", ext(0x68), {"\x1b[1;3P", "\x1b\x1b[11~", "\x1b[1;3P", "\x1b[1;3P", "\x1b[1;3P", "\x1b[1;3P"}},
    {"F2", ext(0x3C), {"\x1bOQ", "\x1b[12~", "\x1bOQ", "\x1bOQ", "\x1bOQ", "\x1bOQ"}},
    {"Shift+F2", ext(0x55), {"\x1b[1;2Q", nullptr, "\x1b[1;2Q", "\x1b[1;2Q", "\x1b[1;2Q", "\x1b[1;2Q"}},
    {"Ctrl+F2", ext(0x5F), {"\x1b[1;5Q", "\x1b[12^", "\x1b[1;5Q", "\x1b[1;5Q", "\x1b[1;5Q", "\x1b[1;5Q"}},
    {"Alt+F2", ext(0x69), {"\x1b[1;3Q", "\x1b\x1b[12~", "\x1b[1;3Q", "\x1b[1;3Q", "\x1b[1;3Q", "\x1b[1;3Q"}},
    {"F3", ext(0x3D), {"\x1bOR", "\x1b[13~", "\x1bOR", "\x1bOR", "\x1bOR", "\x1bOR"}},
    {"Shift+F3", ext(0x56), {"\x1b[1;2R", "\x1b[25~", "\x1b[1;2R", "\x1b[1;2R", "\x1b[1;2R", "\x1b[1;2R"}},
    {"Ctrl+F3", ext(0x60), {"\x1b[1;5R", "\x1b[13^", "\x1b[1;5R", "\x1b[1;5R", "\x1b[1;5R", "\x1b[1;5R"}},
    {"Alt+F3", ext(0x6A), {"\x1b[1;3R", "\x1b\x1b[13~", "\x1b[1;3R", "\x1b[1;3R", "\x1b[1;3R", "\x1b[1;3R"}},
    {"F4", ext(0x3E), {"\x1bOS", "\x1b[14~", "\x1bOS", "\x1bOS", "\x1bOS", "\x1bOS"}},
    {"Shift+F4", ext(0x57), {"\x1b[1;2S", "\x1b[26~", "\x1b[1;2S", "\x1b[1;2S", "\x1b[1;2S", "\x1b[1;2S"}},
    {"Ctrl+F4", ext(0x61), {"\x1b[1;5S", "\x1b[14^", "\x1b[1;5S", "\x1b[1;5S", "\x1b[1;5S", "\x1b[1;5S"}},
    {"Alt+F4", ext(0x6B), {"\x1b[1;3S", "\x1b\x1b[14~", "\x1b[1;3S", "\x1b[1;3S", "\x1b[1;3S", "\x1b[1;3S"}},
    {"F5", ext(0x3F), {"\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[15~", "\x1b[15~"}},
    {"Shift+F5", ext(0x58), {"\x1b[15;2~", "\x1b[28~", "\x1b[15;2~", "\x1b[15;2~", "\x1b[15;2~", "\x1b[15;2~"}},
    {"Ctrl+F5", ext(0x62), {"\x1b[15;5~", "\x1b[15^", "\x1b[15;5~", "\x1b[15;5~", "\x1b[15;5~", "\x1b[15;5~"}},
    {"Alt+F5", ext(0x6C), {"\x1b[15;3~", "\x1b\x1b[15~", "\x1b[15;3~", "\x1b[15;3~", "\x1b[15;3~", "\x1b[15;3~"}},
    {"F6", ext(0x40), {"\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~", "\x1b[17~"}},
    {"Shift+F6", ext(0x59), {"\x1b[17;2~", "\x1b[29~", "\x1b[17;2~", "\x1b[17;2~", "\x1b[17;2~", "\x1b[17;2~"}},
    {"Ctrl+F6", ext(0x63), {"\x1b[17;5~", "\x1b[17^", "\x1b[17;5~", "\x1b[17;5~", "\x1b[17;5~", "\x1b[17;5~"}},
    {"Alt+F6", ext(0x6D), {"\x1b[17;3~", "\x1b\x1b[17~", "\x1b[17;3~", "\x1b[17;3~", "\x1b[17;3~", "\x1b[17;3~"}},
    {"F7", ext(0x41), {"\x1b[18~", "\x1b[18~", "\x1b[18~", "\x1b[18~", "\x1b[18~", "\x1b[18~"}},
    {"Shift+F7", ext(0x5A), {"\x1b[18;2~", "\x1b[31~", "\x1b[18;2~", "\x1b[18;2~", "\x1b[18;2~", "\x1b[18;2~"}},
    {"Ctrl+F7", ext(0x64), {"\x1b[18;5~", "\x1b[18^", "\x1b[18;5~", "\x1b[18;5~", "\x1b[18;5~", "\x1b[18;5~"}},
    {"Alt+F7", ext(0x6E), {"\x1b[18;3~", "\x1b\x1b[18~", "\x1b[18;3~", "\x1b[18;3~", "\x1b[18;3~", "\x1b[18;3~"}},
    {"F8", ext(0x42), {"\x1b[19~", "\x1b[19~", "\x1b[19~", "\x1b[19~", "\x1b[19~", "\x1b[19~"}},
    {"Shift+F8", ext(0x5B), {"\x1b[19;2~", "\x1b[32~", "\x1b[19;2~", "\x1b[19;2~", "\x1b[19;2~", "\x1b[19;2~"}},
    {"Ctrl+F8", ext(0x65), {"\x1b[19;5~", "\x1b[19^", "\x1b[19;5~", "\x1b[19;5~", "\x1b[19;5~", "\x1b[19;5~"}},
    {"Alt+F8", ext(0x6F), {"\x1b[19;3~", "\x1b\x1b[19~", "\x1b[19;3~", "\x1b[19;3~", "\x1b[19;3~", "\x1b[19;3~"}},
    {"F9", ext(0x43), {"\x1b[20~", "\x1b[20~", "\x1b[20~", "\x1b[20~", "\x1b[20~", "\x1b[20~"}},
    {"Shift+F9", ext(0x5C), {"\x1b[20;2~", "\x1b[33~", "\x1b[20;2~", "\x1b[20;2~", "\x1b[20;2~", "\x1b[20;2~"}},
    {"Ctrl+F9", ext(0x66), {"\x1b[20;5~", "\x1b[20^", "\x1b[20;5~", "\x1b[20;5~", "\x1b[20;5~", "\x1b[20;5~"}},
    {"Alt+F9", ext(0x70), {"\x1b[20;3~", "\x1b\x1b[20~", "\x1b[20;3~", "\x1b[20;3~", "\x1b[20;3~", "\x1b[20;3~"}},
    {"F10", ext(0x44), {"\x1b[21~", "\x1b[21~", "\x1b[21~", nullptr, "\x1b[21~", nullptr}},
    {"Shift+F10", ext(0x5D), {"\x1b[21;2~", "\x1b[34~", "\x1b[21;2~", "\x1b[21;2~", "\x1b[21;2~", "\x1b[21;2~"}},
    {"Ctrl+F10", ext(0x67), {"\x1b[21;5~", "\x1b[21^", "\x1b[21;5~", "\x1b[21;5~", "\x1b[21;5~", "\x1b[21;5~"}},
    {"Alt+F10", ext(0x71), {"\x1b[21;3~", "\x1b\x1b[21~", "\x1b[21;3~", "\x1b[21;3~", "\x1b[21;3~", "\x1b[21;3~"}},
    {"F11", ext(0x85), {"\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~", "\x1b[23~"}},
    {"Shift+F11", ext(0x87), {"\x1b[23;2~", "\x1b[23$", "\x1b[23;2~", "\x1b[23;2~", "\x1b[23;2~", "\x1b[23;2~"}},
    {"Ctrl+F11", ext(0x89), {"\x1b[23;5~", "\x1b[23^", "\x1b[23;5~", "\x1b[23;5~", "\x1b[23;5~", "\x1b[23;5~"}},
    {"Alt+F11", ext(0x8B), {"\x1b[23;3~", "\x1b\x1b[23~", "\x1b[23;3~", "\x1b[23;3~", "\x1b[23;3~", "\x1b[23;3~"}},
    {"F12", ext(0x86), {"\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~", "\x1b[24~"}},
    {"Shift+F12", ext(0x88), {"\x1b[24;2~", "\x1b[24$", "\x1b[24;2~", "\x1b[24;2~", "\x1b[24;2~", "\x1b[24;2~"}},
    {"Ctrl+F12", ext(0x8A), {"\x1b[24;5~", "\x1b[24^", "\x1b[24;5~", "\x1b[24;5~", "\x1b[24;5~", "\x1b[24;5~"}},
    {"Alt+F12", ext(0x8C), {"\x1b[24;3~", "\x1b\x1b[24~", "\x1b[24;3~", "\x1b[24;3~", "\x1b[24;3~", "\x1b[24;3~"}},
    {"Home", ext(0x47), {"\x1bOH", "\x1b[7~", "\x1b[1~", "\x1bOH", "\x1bOH", "\x1bOH"}},
    {"Shift+Home", ext(0x47), {"\x1b[1;2H", "\x1b[7$", "\x1b[1;2H", "\x1b[1;2H", "\x1b[1;2H", "\x1b[1;2H"}},
    {"Ctrl+Home", ext(0x77), {"\x1b[1;5H", "\x1b[7^", nullptr, "\x1b[1;5H", "\x1b[1;5H", "\x1b[1;5H"}},
    {"Alt+Home", ext(0x97), {"\x1b[1;3H", "\x1b\x1b[7~", nullptr, "\x1b[1;3H", "\x1b[1;3H", "\x1b[1;3H"}},
    {"Up", ext(0x48), {"\x1bOA", "\x1b[A", "\x1bOA", "\x1bOA", "\x1bOA", "\x1bOA"}},
    {"Shift+Up", ext(0x48), {"\x1b[1;2A", "\x1b[a", "\x1b[1;2A", "\x1b[1;2A", "\x1b[1;2A", "\x1b[1;2A"}},
    {"Ctrl+Up", ext(0x8D), {"\x1b[1;5A", "\x1bOa", "\x1b[1;5A", "\x1b[1;5A", "\x1b[1;5A", "\x1b[1;5A"}},
    {"Alt+Up", ext(0x98), {"\x1b[1;3A", "\x1b\x1b[A", "\x1b[1;3A", "\x1b[1;3A", "\x1b[1;3A", "\x1b[1;3A"}},
    {"PgUp", ext(0x49), {"\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~"}},
    {"Shift+PgUp", ext(0x49), {nullptr, nullptr, "\x1b[5;2~", nullptr, nullptr, nullptr}},
    {"Ctrl+PgUp", ext(0x84), {"\x1b[5;5~", "\x1b[5^", "\x1b[5;5~", "\x1b[5;5~", "\x1b[5;5~", "\x1b[5;5~"}},
    {"Alt+PgUp", ext(0x99), {"\x1b[5;3~", "\x1b\x1b[5~", nullptr, "\x1b[5;3~", "\x1b[5;3~", "\x1b[5;3~"}},
    {"Left", ext(0x4B), {"\x1bOD", "\x1b[D", "\x1bOD", "\x1bOD", "\x1bOD", "\x1bOD"}},
    {"Shift+Left", ext(0x4B), {"\x1b[1;2D", "\x1b[d", "\x1b[1;2D", "\x1b[1;2D", "\x1b[1;2D", "\x1b[1;2D"}},
    {"Ctrl+Left", ext(0x73), {"\x1b[1;5D", "\x1bOd", "\x1b[1;5D", "\x1b[1;5D", "\x1b[1;5D", "\x1b[1;5D"}},
    {"Alt+Left", ext(0x9B), {"\x1b[1;3D", "\x1b\x1b[D", "\x1b[1;3D", "\x1b[1;3D", "\x1b[1;3D", "\x1b[1;3D"}},
    {"Right", ext(0x4D), {"\x1bOC", "\x1b[C", "\x1bOC", "\x1bOC", "\x1bOC", "\x1bOC"}},
    {"Shift+Right", ext(0x4D), {"\x1b[1;2C", "\x1b[c", "\x1b[1;2C", "\x1b[1;2C", "\x1b[1;2C", "\x1b[1;2C"}},
    {"Ctrl+Right", ext(0x74), {"\x1b[1;5C", "\x1bOc", "\x1b[1;5C", "\x1b[1;5C", "\x1b[1;5C", "\x1b[1;5C"}},
    {"Alt+Right", ext(0x9D), {"\x1b[1;3C", "\x1b\x1b[C", "\x1b[1;3C", "\x1b[1;3C", "\x1b[1;3C", "\x1b[1;3C"}},
    {"End", ext(0x4F), {"\x1bOF", "\x1b[8~", "\x1b[4~", "\x1bOF", "\x1bOF", "\x1bOF"}},
    {"Shift+End", ext(0x4F), {"\x1b[1;2F", "\x1b[8$", "\x1b[1;2F", "\x1b[1;2F", "\x1b[1;2F", "\x1b[1;2F"}},
    {"Ctrl+End", ext(0x75), {"\x1b[1;5F", "\x1b[8^", "\x1b[1;5F", "\x1b[1;5F", "\x1b[1;5F", "\x1b[1;5F"}},
    {"Alt+End", ext(0x9F), {"\x1b[1;3F", "\x1b\x1b[8~", nullptr, "\x1b[1;3F", "\x1b[1;3F", "\x1b[1;3F"}},
    {"Down", ext(0x50), {"\x1bOB", "\x1b[B", "\x1bOB", "\x1bOB", "\x1bOB", "\x1bOB"}},
    {"Shift+Down", ext(0x50), {"\x1b[1;2B", "\x1b[b", "\x1b[1;2B", "\x1b[1;2B", "\x1b[1;2B", "\x1b[1;2B"}},
    {"Ctrl+Down", ext(0x91), {"\x1b[1;5B", "\x1bOb", "\x1b[1;5B", "\x1b[1;5B", "\x1b[1;5B", "\x1b[1;5B"}},
    {"Alt+Down", ext(0xA0), {"\x1b[1;3B", "\x1b\x1b[B", "\x1b[1;3B", "\x1b[1;3B", "\x1b[1;3B", "\x1b[1;3B"}},
    {"PgDn", ext(0x51), {"\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~"}},
    {"Shift+PgDn", ext(0x51), {nullptr, nullptr, "\x1b[6;2~", nullptr, nullptr, nullptr}},
    {"Ctrl+PgDn", ext(0x76), {"\x1b[6;5~", "\x1b[6^", "\x1b[6;5~", "\x1b[6;5~", "\x1b[6;5~", "\x1b[6;5~"}},
    {"Alt+PgDn", ext(0xA1), {"\x1b[6;3~", "\x1b\x1b[6~", nullptr, "\x1b[6;3~", "\x1b[6;3~", "\x1b[6;3~"}},
    {"Ins", ext(0x52), {"\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~"}},
    {"Ctrl+Ins", ext(0x92), {"\x1b[2;5~", "\x1b[2^", "\x1b[2;5~", "\x1b[2;5~", "\x1b[2;5~", "\x1b[2;5~"}},
    {"Alt+Ins", ext(0xA2), {"\x1b[2;3~", "\x1b\x1b[2~", nullptr, "\x1b[2;3~", "\x1b[2;3~", "\x1b[2;3~"}},
    {"Del", ext(0x53), {"\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"}},
    {"Shift+Del", ext(0x53), {"\x1b[3;2~", "\x1b[3$", "\x1b[3;2~", "\x1b[3;2~", "\x1b[3;2~", "\x1b[3;2~"}},
    {"Ctrl+Del", ext(0x93), {"\x1b[3;5~", "\x1b[3^", "\x1b[3;5~", "\x1b[3;5~", "\x1b[3;5~", "\x1b[3;5~"}},
    {"Alt+Del", ext(0xA3), {"\x1b[3;3~", "\x1b\x1b[3~", nullptr, "\x1b[3;3~", "\x1b[3;3~", "\x1b[3;3~"}},
    {"keypad Home", ext(0x47), {"\x1bOH", "\x1bOw", "\x1b[1~", "\x1bOH", "\x1bOH", "\x1bOH"}},
    {"keypad Up", ext(0x48), {"\x1bOA", "\x1bOx", "\x1bOx", "\x1bOA", "\x1bOA", "\x1bOA"}},
    {"keypad PgUp", ext(0x49), {"\x1b[5~", "\x1bOy", "\x1b[5~", "\x1b[5~", "\x1b[5~", "\x1b[5~"}},
    {"keypad Left", ext(0x4B), {"\x1bOD", "\x1bOt", "\x1bOt", "\x1bOD", "\x1bOD", "\x1bOD"}},
    {"keypad 5", ext(0x4C), {"\x1bOE", "\x1bOu", "\x1b[E", "\x1bOE", "\x1bOE", "\x1bOE"}},
    {"keypad Right", ext(0x4D), {"\x1bOC", "\x1bOv", "\x1bOv", "\x1bOC", "\x1bOC", "\x1bOC"}},
    {"keypad End", ext(0x4F), {"\x1bOF", "\x1bOq", "\x1b[4~", "\x1bOF", "\x1bOF", "\x1bOF"}},
    {"keypad Down", ext(0x50), {"\x1bOB", "\x1bOr", "\x1bOr", "\x1bOB", "\x1bOB", "\x1bOB"}},
    {"keypad PgDn", ext(0x51), {"\x1b[6~", "\x1bOs", "\x1b[6~", "\x1b[6~", "\x1b[6~", "\x1b[6~"}},
    {"keypad Ins", ext(0x52), {"\x1b[2~", "\x1bOp", "\x1b[2~", "\x1b[2~", "\x1b[2~", "\x1b[2~"}},
    {"keypad Del", ext(0x53), {"\x1b[3~", "\x1bOn", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"}},
    {"keypad Enter", chr(kEnter), {"\x1bOM", "\x1bOM", "\r", "\x1bOM", "\x1bOM", "\x1bOM"}},
    {"Shift+Tab", ext(0x0F), {"\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z", "\x1b[Z"}},
    {"Alt+1", ext(0x78), {"\x1b" "1", "\x1b" "1", "\x1b" "1", "\x1b" "1", "\x1b" "1", "\x1b" "1"}},
    {"Alt+5", ext(0x7C), {"\x1b" "5", "\x1b" "5", "\x1b" "5", "\x1b" "5", "\x1b" "5", "\x1b" "5"}},
    {"Alt+E", ext(0x12), {"\x1b" "e", "\x1b" "e", "\x1b" "e", nullptr, "\x1b" "e", nullptr}},
    {"Alt+S", ext(0x1F), {"\x1bs", nullptr, "\x1bs", "\x1bs", "\x1bs", nullptr}},
    {"Alt+A", ext(0x1E), {"\x1b" "a", "\x1b" "a", "\x1b" "a", nullptr, "\x1b" "a", "\x1b" "a"}},
    {"Alt+=", ext(0x83), {"\x1b=", "\x1b=", "\x1b=", "\x1b=", "\x1b=", "\x1b="}},
    {"Alt+-", ext(0x82), {"\x1b-", "\x1b-", "\x1b-", "\x1b-", "\x1b-", "\x1b-"}},
    {"Alt+Backspace", ext(0x0E), {"\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f", "\x1b\x7f"}},
    {"Alt+Enter", ext(0x1C), {nullptr, "\x1b\r", "\x1b\r", "\x1b\r", "\x1b\r", "\x1b\r"}},
    {"Alt+Esc", ext(0x01), {"\x1b\x1b", "\x1b\x1b", "\x1b\x1b", "\x1b\x1b", "\x1b\x1b", "\x1b\x1b"}},
    {"Backspace", chr(kBackspace), {"\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f"}},
    {"Enter", chr(kEnter), {"\r", "\r", "\r", "\r", "\r", "\r"}},
    {"Esc", chr('\x1b'), {"\x1b", "\x1b", "\x1b", "\x1b", "\x1b", "\x1b"}},
  };
  for (const SentKey& key : keys) {
    for (std::size_t t = 0; t < std::size(kTerminals); ++t) {
      if (key.sent[t] == nullptr) continue;
      EXPECT_EQ(keysOf(key.sent[t]), std::vector<Key>{key.pc})
          << key.name << " from " << kTerminals[t].name << " (TERM=" << kTerminals[t].term
          << (kTerminals[t].captured ? ", captured" : ", from its terminfo") << "): "
          << testing::PrintToString(std::string(key.sent[t]));
    }
  }
}

TEST(TerminalSequences, TheLinuxConsolesTmuxsAndScreensKeys) {
  expectResultMatches<std::string, std::vector<Key>>(
      {
          {"\x1b[[A\x1b[[B\x1b[[E", {ext(0x3B), ext(0x3C), ext(0x3F)}},
          {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
          {"\x1b[G", {ext(0x4C)}},
          // Shift with F3 to F10 comes as F13 to F20.
          {"\x1b[25~\x1b[26~\x1b[28~\x1b[34~", {ext(0x56), ext(0x57), ext(0x58), ext(0x5D)}},
          // The keypad in transmit mode: its digit keys only come so with Num
          // Lock off, as the cursor and editing keys; Enter and the signs
          // type their characters.
          {"\x1bOq\x1bOu\x1bOy\x1bOp\x1bOn", {ext(0x4F), ext(0x4C), ext(0x49), ext(0x52), ext(0x53)}},
          {"\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM", {chr('+'), chr('-'), chr('*'), chr('/'), chr(kEnter)}},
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
          // rxvt's Shift ending ends a long one too, as it ends a short one.
          {{"\x1b[" + std::string(40, '2'), "$x"}, {kNone, chr('x')}},
          {{"\x1b[" + std::string(40, '2') + "$x"}, {kNone, chr('x')}},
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
