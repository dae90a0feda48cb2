// A key as the keyboard service reports it: one character, or NUL and the
// PC scan character for an extended key (left arrow is NUL "K").
#pragma once

#include <string>
#include <string_view>

namespace hb {

class Key {
 public:
  Key() = default;
  static Key character(char c) { return Key(std::string(1, c)); }
  static Key extended(char scan) { return Key(std::string{'\0', scan}); }

  bool empty() const { return code_.empty(); }
  bool isExtended() const { return code_.size() == 2; }
  // Paging looks only at the last character, so both the arrow and the
  // letter step the same way.
  char last() const { return code_.empty() ? '\0' : code_.back(); }
  // The plain character of a one-character key, or NUL for an extended key.
  char plain() const { return code_.size() == 1 ? code_[0] : '\0'; }
  const std::string& code() const { return code_; }

  bool is(std::string_view text) const { return code_ == text; }
  friend bool operator==(const Key&, const Key&) = default;

 private:
  explicit Key(std::string code) : code_(std::move(code)) {}
  std::string code_;
};

// Scan characters of the extended keys the program knows by name.
namespace scan {
inline constexpr char kLeft = 'K';
inline constexpr char kRight = 'M';
inline constexpr char kUp = 'H';
inline constexpr char kDown = 'P';
inline constexpr char kHome = 'G';
inline constexpr char kEnd = 'O';
inline constexpr char kPageUp = 'I';
inline constexpr char kPageDown = 'Q';
inline constexpr char kInsert = 'R';
inline constexpr char kDelete = 'S';
inline constexpr char kF1 = ';';  // F1 to F10 run ';' to 'D'
}  // namespace scan

inline constexpr char kEnter = '\r';
inline constexpr char kBackspace = '\b';

}  // namespace hb
