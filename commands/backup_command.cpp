// homebooks backup DIR: copies of both record files and the targets file,
// dated, into DIR.
#include "commands/arguments.h"
#include "commands/backup.h"
#include "commands/command.h"
#include "commands/escape.h"
#include "commands/local_time.h"
#include "console/exit_status.h"
#include "console/service_failure.h"

namespace hb {
namespace {

class Backup : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "The two record files and TARGETS.CSV are the whole books: to restore a copy,\n"
        "copy it back as INCOME.REC, EXPENSE.REC or TARGETS.CSV while homebooks is not\n"
        "running.");
    // Required and checked as the line is parsed, so run starts with a DIR that was a directory at
    // that moment.
    command.add_option("DIR", into_, "The directory the copies go to")
        ->type_name("")
        ->required()
        ->check(existingDirectory());
  }

  int run(const std::filesystem::path& books, Output& output) override {
    // The count takes in the targets file, so this is thrown only when neither ledger nor the
    // targets were there to copy.
    if (backUp(books, into_, localNow(), output) == 0)
      throw ServiceFailure("no record file in " + printable(books.string()) + ": nothing was copied");
    return kDone;
  }

 private:
  // The parser writes here through the reference given in define, so the command must outlive the
  // parse.
  std::string into_;
};

}  // namespace

std::unique_ptr<Command> makeBackup() { return std::make_unique<Backup>(); }

}  // namespace hb
