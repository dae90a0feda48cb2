#include "terminal/terminal_keys.h"

#include <array>
#include "console/cp437.h"

namespace hb {
namespace {

// A named key's scan codes alone and with each modifier; 0 where the PC
// had no code for the chord.
struct ScanCodes {
  std::uint8_t plain, shift, ctrl, alt;
};

// Indexed by NamedKey. Shift leaves the cursor and editing keys as they
// are, as it did for the PC's grey keys.
constexpr std::array<ScanCodes, 24> kNamedScans = {{
    {0x3B, 0x54, 0x5E, 0x68},  // F1 ...
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // ... F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4C, 0x4C, 0x8F, 0x00},  // keypad 5
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x0F, 0x0F, 0x00, 0x00},  // Shift-Tab
}};
static_assert(kNamedScans.size() == static_cast<std::size_t>(NamedKey::BackTab) + 1);

// Alt and a key of the main block, by the character the key types.
struct AltChord {
  char32_t typed;
  std::uint8_t scan;
};

constexpr AltChord kAltChords[] = {
    {U'q', 0x10}, {U'w', 0x11}, {U'e', 0x12}, {U'r', 0x13}, {U't', 0x14}, {U'y', 0x15}, {U'u', 0x16},
    {U'i', 0x17}, {U'o', 0x18}, {U'p', 0x19}, {U'a', 0x1E}, {U's', 0x1F}, {U'd', 0x20}, {U'f', 0x21},
    {U'g', 0x22}, {U'h', 0x23}, {U'j', 0x24}, {U'k', 0x25}, {U'l', 0x26}, {U'z', 0x2C}, {U'x', 0x2D},
    {U'c', 0x2E}, {U'v', 0x2F}, {U'b', 0x30}, {U'n', 0x31}, {U'm', 0x32},
    {U'1', 0x78}, {U'2', 0x79}, {U'3', 0x7A}, {U'4', 0x7B}, {U'5', 0x7C}, {U'6', 0x7D}, {U'7', 0x7E},
    {U'8', 0x7F}, {U'9', 0x80}, {U'0', 0x81}, {U'-', 0x82}, {U'=', 0x83},
    {U'[', 0x1A}, {U']', 0x1B}, {U';', 0x27}, {U'\'', 0x28}, {U'`', 0x29}, {U'\\', 0x2B},
    {U',', 0x33}, {U'.', 0x34}, {U'/', 0x35},
    {U'\r', 0x1C}, {U'\n', 0x1C}, {U'\x7F', 0x0E}, {U'\b', 0x0E}, {U'\t', 0xA5}, {U'\x1B', 0x01},
};

Key scanKey(std::uint8_t scan) { return Key::extended(static_cast<char>(scan)); }

}  // namespace

Key characterKey(char32_t typed) {
  if (typed == U'\r' || typed == U'\n') return Key::character(kEnter);
  if (typed == 0x08 || typed == 0x7F) return Key::character(kBackspace);
  if (typed == 0) return scanKey(0x03);
  if (typed < 0x80) return Key::character(static_cast<char>(typed));
  if (auto code = unicodeToCp437(typed)) return Key::character(static_cast<char>(*code));
  return kUnnamedKey;
}

Key altKey(char32_t typed) {
  if (typed == U' ') return Key::character(' ');
  if (typed >= U'A' && typed <= U'Z') typed += U'a' - U'A';
  for (const AltChord& chord : kAltChords)
    if (chord.typed == typed) return scanKey(chord.scan);
  return kUnnamedKey;
}

Key namedKey(NamedKey key, Modifiers held) {
  const ScanCodes& codes = kNamedScans[static_cast<std::size_t>(key)];
  const std::uint8_t scan = (held & (kAlt | kMeta)) != 0 ? codes.alt
                            : (held & kCtrl) != 0        ? codes.ctrl
                            : (held & kShift) != 0       ? codes.shift
                                                         : codes.plain;
  return scan == 0 ? kUnnamedKey : scanKey(scan);
}

}  // namespace hb
