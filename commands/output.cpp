#include "commands/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/service_failure.h"

namespace hb {

// Room for a full buffer and the piece that fills it, so that it is never
// moved while it is used; the same for the notes.
Output::Output(int out, std::FILE* err)
    : out_(out), err_(err), notes_(std::make_unique_for_overwrite<char[]>(2 * kBufferSize)), notesRoom_(2 * kBufferSize) {
  buffer_.reserve(2 * kBufferSize);
}

void Output::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kBufferSize) writeOut();
}

std::string& Output::text() {
  if (buffer_.size() >= kBufferSize) writeOut();
  return buffer_;
}

void Output::notes(const Notes& lines) {
  for (const std::string& line : lines) noteLater(line);
  writeNotes();
}

void Output::noteLater(std::string_view line) {
  noteLater(line.size(), [&](char* at) { return std::copy(line.begin(), line.end(), at); });
}

// A note longer than a full buffer, which no command's records make, has
// room made for it once the notes before it are out.
char* Output::noteRoom(std::size_t most) {
  constexpr std::string_view kPrefix = "homebooks: ";
  const std::size_t line = kPrefix.size() + most + 1;
  if (notesSize_ + line > notesRoom_) {
    writeNotes();
    if (line > notesRoom_) {
      notes_ = std::make_unique_for_overwrite<char[]>(line);
      notesRoom_ = line;
    }
  }
  return std::copy(kPrefix.begin(), kPrefix.end(), notes_.get() + notesSize_);
}

void Output::endNote(char* end) {
  *end = '\n';
  notesSize_ = static_cast<std::size_t>(end + 1 - notes_.get());
  if (notesSize_ >= kBufferSize) writeNotes();
}

void Output::finish() {
  writeOut();
  writeNotes();
}

void Output::writeNotes() {
  if (notesSize_ == 0) return;
  writeOut();
  std::fwrite(notes_.get(), 1, notesSize_, err_);
  std::fflush(err_);
  notesSize_ = 0;
}

// A write may take part of the text, or be cut off by a signal before it
// takes any; the rest is written again until all of it is out. What failed
// is dropped, so that the failure's own note is not held up by it.
void Output::writeOut() {
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    const ssize_t written = ::write(out_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      buffer_.clear();
      failWithErrno("standard output", "cannot write", error);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  buffer_.clear();
}

}  // namespace hb
