// Text read eight bytes at a time, a byte a lane of one 64-bit word: the
// CSV reader's scan for the bytes that end a field, and an import's read
// of the digits of a cell it expects as exported. A word's first byte is
// its lowest, on any machine.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace hb {

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;
inline constexpr std::uint64_t kHighBits = 0x80 * kEachByte;

// The eight bytes from at, all of them there to read.
inline std::uint64_t wordFrom(const char* at) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, at, sizeof word);
  } else {
    for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(at[i]);
  }
  return word;
}

// The bytes at or below the comma flagged in their high bit: the four that
// end or quote a field, and the few a cell seldom holds (the blank,
// controls, ! to +). The low seven bits of each byte plus 0x53 carry into
// its high bit from the byte after the comma up, never into the next byte;
// a byte with its high bit set (UTF-8) is none of them.
inline std::uint64_t lowBytesOf(std::uint64_t word) {
  const std::uint64_t above = ((word & ~kHighBits) + (0x7F - ',') * kEachByte) | word;
  return ~above & kHighBits;
}

// The bytes that are no digit flagged in their high bit: a digit's byte
// with its high nibble flipped from 3 is 0 to 9, and any other byte is
// above 9 in its low seven bits or has its high bit set.
inline std::uint64_t nonDigitsOf(std::uint64_t word) {
  const std::uint64_t flipped = word ^ ('0' * kEachByte);
  return (((flipped & ~kHighBits) + (0x7F - 9) * kEachByte) | flipped) & kHighBits;
}

// How many digits the word begins with, 0 to 8.
inline int leadingDigits(std::uint64_t word) {
  const std::uint64_t others = nonDigitsOf(word);
  return others == 0 ? 8 : std::countr_zero(others) / 8;
}

// The value of the first count digits of the word (1 to 8 of them): moved
// up to its top, they leave zero bytes below them, which read as leading
// zeros; pairs, then fours, then the eight are added up by multiplies.
inline std::uint32_t valueOfDigits(std::uint64_t word, int count) {
  std::uint64_t v = (word << (64 - 8 * count)) & (0x0F * kEachByte);
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FF) * 6553601) >> 16;
  return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFF) * 42949672960001) >> 32);
}

}  // namespace hb
