// Where a command's results go (standard output) and what it says about
// them (standard error, one "homebooks: " line each).
#pragma once

#include <cstdio>
#include <string_view>

#include "commands/wording.h"

namespace hb::commands {

class Output {
 public:
  Output(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
  // The text as it is; a failed write is a ServiceFailure.
  void write(std::string_view text);
  void note(std::string_view line);
  void notes(const Notes& lines) {
    for (const auto& line : lines) note(line);
  }

 private:
  std::FILE* out_;
  std::FILE* err_;
};

}  // namespace hb::commands
