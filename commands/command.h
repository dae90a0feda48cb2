// One command of the command line: its arguments and help, defined on the
// subcommand named for it, and its run once the line is parsed. Each
// command is one file that makes one; command_table.cpp lists them.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <string_view>

#include "commands/output.h"

namespace hb {

class Command {
 public:
  virtual ~Command() = default;
  // Its arguments, options and help, held by the command itself.
  virtual void define(CLI::App& command) = 0;
  // Runs it on the books in books; its exit status. A failure of the files
  // or the output is a ServiceFailure, which the front door reports.
  virtual int run(const std::filesystem::path& books, Output& output) = 0;
};

struct CommandEntry {
  std::string_view name;
  std::string_view summary;  // its line in the program's help
  std::unique_ptr<Command> (*make)();
};

}  // namespace hb
