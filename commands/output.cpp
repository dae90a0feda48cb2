#include "commands/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "console/service_failure.h"

namespace hb {

Output::Gathered::Gathered() : bytes_(std::make_unique_for_overwrite<char[]>(2 * kBufferSize)), room_(2 * kBufferSize) {}

// No command's records make a piece this long; a whole report written as
// one text may.
void Output::Gathered::widen(std::size_t most) {
  if (most <= room_) return;
  bytes_ = std::make_unique_for_overwrite<char[]>(most);
  room_ = most;
}

Output::Output(int out, std::FILE* err) : out_(out), err_(err) {}

void Output::write(std::string_view text) {
  put(text.size(), [&](char* at) { return std::copy(text.begin(), text.end(), at); });
}

void Output::makeRoom(std::size_t most) {
  writeOut();
  results_.widen(most);
}

void Output::notes(const Notes& lines) {
  for (const std::string& line : lines) noteLater(line);
  writeNotes();
}

void Output::noteLater(std::string_view line) {
  noteLater(line.size(), [&](char* at) { return std::copy(line.begin(), line.end(), at); });
}

void Output::makeNoteRoom(std::size_t line) {
  writeNotes();
  notes_.widen(line);
}

void Output::finish() {
  writeOut();
  writeNotes();
}

namespace {

// A regular file or /dev/null, which takes every write at once.
bool writesNeverWait(int fd) {
  struct stat file{}, null{};
  return ::fstat(fd, &file) == 0 &&
         (S_ISREG(file.st_mode) || (S_ISCHR(file.st_mode) && ::stat("/dev/null", &null) == 0 &&
                                    S_ISCHR(null.st_mode) && file.st_rdev == null.st_rdev));
}

}  // namespace

bool Output::neverWaits() {
  if (!neverWaits_) neverWaits_ = writesNeverWait(out_);
  return *neverWaits_;
}

void Output::holdNotes() { notesHeld_ = !writesNeverWait(::fileno(err_)); }

void Output::letNotesGo() {
  notesHeld_ = false;
  if (heldNotes_.empty()) return;
  std::fwrite(heldNotes_.data(), 1, heldNotes_.size(), err_);
  std::fflush(err_);
  heldNotes_.clear();
}

void Output::writeNotes() {
  if (notes_.text().empty()) return;
  if (notesHeld_) {
    heldNotes_.append(notes_.text());
    notes_.clear();
    return;
  }
  writeOut();
  std::fwrite(notes_.text().data(), 1, notes_.text().size(), err_);
  std::fflush(err_);
  notes_.clear();
}

// A write may take part of the text, or be cut off by a signal before it
// takes any; the rest is written again until all of it is out. What failed
// is dropped, so that the failure's own note is not held up by it.
void Output::writeOut() {
  std::string_view rest = results_.text();
  while (!rest.empty()) {
    const ssize_t written = ::write(out_, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      results_.clear();
      failWithErrno("standard output", "cannot write", error);
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  results_.clear();
}

}  // namespace hb
