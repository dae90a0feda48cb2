// Where a command's results go (standard output) and what it says about
// them (standard error, one "homebooks: " line each). The results pass
// through one buffer of kBufferSize, written out each time it fills, so a
// command's memory does not grow with the books.
#pragma once

#include <cstdio>
#include <memory>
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
  // The buffer itself, for the append helpers (money.h, escape.h): append
  // one piece (a row, a record) to it, and ask for it again for the next,
  // so that what has gathered goes out once it fills.
  std::string& text();
  // A line on standard error, after all that was written before it.
  void note(std::string_view line) { notes({std::string(line)}); }
  // One write for many lines, as many as a full ledger's records.
  void notes(const Notes& lines);
  // A line for standard error that waits with others like it, in a buffer
  // of kBufferSize, until that fills, another note comes or the command
  // ends: for the notes a command makes as it writes, which come after the
  // output written before them.
  void noteLater(std::string_view line);
  // The same, written in place: write(at) puts at most most bytes at at
  // and returns their end. For the notes a command makes of its records,
  // which need no text of their own in between.
  template <class Write>
  void noteLater(std::size_t most, Write&& write) {
    endNote(write(noteRoom(most)));
  }
  // Writes out the notes waiting, after the output written before them.
  void writeNotes();
  // Writes out what is left; the front door calls it once the command has run.
  void finish();

 private:
  void writeOut();
  // Where a note of at most most bytes goes, after its "homebooks: ".
  char* noteRoom(std::size_t most);
  // The note written up to end.
  void endNote(char* end);

  int out_;
  std::FILE* err_;
  std::string buffer_;
  // "homebooks: " lines waiting, notesSize_ bytes of notesRoom_: room for a
  // full buffer and the note that fills it, which is written in place.
  std::unique_ptr<char[]> notes_;
  std::size_t notesRoom_ = 0, notesSize_ = 0;
};

}  // namespace hb
