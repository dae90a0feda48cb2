// Where a command's results go (standard output) and what it says about
// them (standard error, one "homebooks: " line each). The results pass
// through one buffer of kBufferSize, written out each time it fills, so a
// command's memory does not grow with the books.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/wording.h"

namespace hb {

class Output {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  // out is a file descriptor; what it cannot take is a ServiceFailure.
  Output(int out, std::FILE* err);

  // The text as it is, after what came before.
  void write(std::string_view text);
  // The same, written in place: write(at) puts at most most bytes at at and
  // returns their end. For the exports, which write every record by
  // pointer straight into the buffer, with no copy of their own.
  template <class Write>
  void put(std::size_t most, Write&& write) {
    if (!results_.fits(most)) makeRoom(most);
    results_.endAt(write(results_.end()));
    if (results_.full()) writeOut();
  }
  // A line on standard error, after all that was written before it.
  void note(std::string_view line) { notes({std::string(line)}); }
  // One write for many lines, as many as a full ledger's records.
  void notes(const Notes& lines);
  // A line for standard error that waits with others like it, in a buffer
  // of kBufferSize, until that fills, another note comes or the command
  // ends: for the notes a command makes as it writes, which come after the
  // output written before them.
  void noteLater(std::string_view line);
  // The same, written in place, as put writes: for the notes a command
  // makes of its records, which need no text of their own in between.
  template <class Write>
  void noteLater(std::size_t most, Write&& write) {
    const std::size_t line = kNotePrefix.size() + most + 1;
    if (!notes_.fits(line)) makeNoteRoom(line);
    char* const end = write(std::copy(kNotePrefix.begin(), kNotePrefix.end(), notes_.end()));
    *end = '\n';
    notes_.endAt(end + 1);
    if (notes_.full()) writeNotes();
  }
  // Writes out the notes waiting, after the output written before them.
  void writeNotes();
  // Whether a write of the results never waits on another program: standard
  // output is a regular file or /dev/null, not a pipe, a terminal or a
  // socket, which a reader that stops reading fills. Asked once.
  bool neverWaits();
  // While held, notes do not go to a standard error that may wait as
  // standard output may: they wait in memory, however many, until let go.
  // For a command that holds the lock of a ledger while it writes, which no
  // reader may hold up.
  void holdNotes();
  // Writes the notes held, those that filled the buffer; the rest wait in
  // it as before. Never fails: it comes after a failure too.
  void letNotesGo();
  // Writes out what is left; the front door calls it once the command has run.
  void finish();

 private:
  // The bytes gathered for one stream, with room past a full buffer for
  // the piece that fills it, so that every piece is written where it
  // stays.
  class Gathered {
   public:
    Gathered();
    bool fits(std::size_t most) const { return most <= room_ - size_; }
    // Room for a piece longer than the whole room, once nothing is gathered.
    void widen(std::size_t most);
    char* end() { return bytes_.get() + size_; }
    void endAt(const char* end) { size_ = static_cast<std::size_t>(end - bytes_.get()); }
    bool full() const { return size_ >= kBufferSize; }
    std::string_view text() const { return {bytes_.get(), size_}; }
    void clear() { size_ = 0; }

   private:
    std::unique_ptr<char[]> bytes_;
    std::size_t room_, size_ = 0;
  };

  void writeOut();
  // Room for a piece of at most most bytes, what was gathered written out.
  void makeRoom(std::size_t most);
  static constexpr std::string_view kNotePrefix = "homebooks: ";
  // Room for a line of at most line bytes, the notes waiting written out.
  void makeNoteRoom(std::size_t line);

  int out_;
  std::FILE* err_;
  Gathered results_, notes_;
  std::optional<bool> neverWaits_;
  bool notesHeld_ = false;
  std::string heldNotes_;
};

// Notes held from here until the end of the scope, when hold is true.
class NotesHeld {
 public:
  NotesHeld(Output& output, bool hold) : output_(output) {
    if (hold) output.holdNotes();
  }
  ~NotesHeld() { output_.letNotesGo(); }
  NotesHeld(const NotesHeld&) = delete;
  NotesHeld& operator=(const NotesHeld&) = delete;

 private:
  Output& output_;
};

}  // namespace hb
