// homebooks backup DIR: copies of both record files, dated, into DIR.
#include "commands/arguments.h"
#include "commands/backup.h"
#include "commands/command.h"
#include "commands/escape.h"
#include "commands/local_time.h"
#include "console/exit_status.h"
#include "console/service_failure.h"

namespace hb::commands {
namespace {

class Backup : public Command {
 public:
  void define(CLI::App& command) override {
    command.footer(
        "The two record files are the whole books: to restore a copy, copy it back as\n"
        "INCOME.REC or EXPENSE.REC while homebooks is not running.");
    command.add_option("DIR", into_, "The directory the copies go to")
        ->type_name("")
        ->required()
        ->check(existingDirectory());
  }

  int run(const std::filesystem::path& books, Output& output) override {
    if (backUp(books, into_, localNow(), output) == 0)
      throw ServiceFailure("no record file in " + printable(books.string()) + ": nothing was copied");
    return kDone;
  }

 private:
  std::string into_;
};

}  // namespace

std::unique_ptr<Command> makeBackup() { return std::make_unique<Backup>(); }

}  // namespace hb::commands
