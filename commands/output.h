// Where a command's results go (standard output) and what it says about
// them (standard error, one "homebooks: " line each). The results pass
// through one buffer of kBufferSize, written out each time it fills, so a
// command's memory does not grow with the books.
#pragma once

#include <cstdio>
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
  // Writes out what is left; the front door calls it once the command has run.
  void finish();

 private:
  void writeOut();
  void writeNotes();

  int out_;
  std::FILE* err_;
  std::string buffer_;
  std::string notes_;  // "homebooks: " lines waiting
};

}  // namespace hb
