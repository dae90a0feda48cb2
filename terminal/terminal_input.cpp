#define NCURSES_WIDECHAR 1
#include "terminal/terminal_input.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "terminal/terminal_type.h"

namespace hb {
namespace {

// How long the rest of a sequence may take after its Esc: a terminal sends
// a key's sequence in one write, and a link that splits it delivers the
// rest within a few milliseconds, while no one types Esc and a key this
// close together.
constexpr std::chrono::milliseconds kEscapeDelay{50};

// One read takes what a pseudo-terminal holds at a time; a storm is read
// a buffer at a time, the waits going round for the rest.
constexpr std::size_t kReadSize = 4096;

// xterm's mode 1036, metaSendsEscape, saved, set, and restored (XTSAVE,
// XTRESTORE); terminals without it ignore all three.
constexpr std::string_view kEscForAltOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kEscForAltBack = "\x1b[?1036r";

}  // namespace

void TerminalInput::start() {
  std::string on(kEscForAltOn);
  modesOff_ = kEscForAltBack;
  const std::string marksOn = terminfoString("BE");
  const std::string marksOff = terminfoString("BD");
  if (!marksOn.empty() && !marksOff.empty()) {
    on += marksOn;
    modesOff_ = marksOff + modesOff_;
  }
  std::fputs(on.c_str(), stdout);
  std::fflush(stdout);
}

void TerminalInput::read() {
  const Clock::time_point now = Clock::now();
  expireHeld(now);
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return;
  if ((ready.revents & POLLIN) != 0) {
    char bytes[kReadSize];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      decoder_.feed({bytes, static_cast<std::size_t>(n)});
      takeDecoded(now);
      // The delay runs from the last byte of what is held.
      if (decoder_.holding()) heldSince_ = now;
      else heldSince_.reset();
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  }
  gone_ = true;  // end of file, an error, or a hang-up
}

std::optional<std::chrono::milliseconds> TerminalInput::untilEscapeExpires() const {
  if (!heldSince_) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*heldSince_ + kEscapeDelay - Clock::now());
  return std::max(left, std::chrono::milliseconds::zero());
}

void TerminalInput::expireHeld(Clock::time_point now) {
  if (!heldSince_ || now - *heldSince_ < kEscapeDelay) return;
  heldSince_.reset();
  decoder_.expire();
  takeDecoded(now);
}

void TerminalInput::takeDecoded(Clock::time_point now) {
  while (std::optional<Decoded> decoded = decoder_.next()) {
    bool bell = false;
    if (Key* key = std::get_if<Key>(&*decoded)) bell = typeAhead_.take(std::move(*key), now);
    else if (std::get<PasteMark>(*decoded) == PasteMark::Begins) typeAhead_.pasteBegins();
    else bell = typeAhead_.pasteEnds();
    // A key the type-ahead has no room for gets the bell at once, as the
    // PC's keyboard gave it, without the wait of the program's beep.
    if (bell) ::beep();
  }
}

}  // namespace hb
