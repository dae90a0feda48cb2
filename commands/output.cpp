#include "commands/output.h"

#include <unistd.h>

#include <cerrno>

#include "console/service_failure.h"

namespace hb {

// Room for a full buffer and the piece that fills it, so that it is never
// moved while it is used.
Output::Output(int out, std::FILE* err) : out_(out), err_(err) { buffer_.reserve(2 * kBufferSize); }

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
  notes_ += "homebooks: ";
  notes_ += line;
  notes_ += '\n';
  if (notes_.size() >= kBufferSize) writeNotes();
}

void Output::finish() {
  writeOut();
  writeNotes();
}

void Output::writeNotes() {
  if (notes_.empty()) return;
  writeOut();
  std::fwrite(notes_.data(), 1, notes_.size(), err_);
  std::fflush(err_);
  notes_.clear();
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
