/*
 * Keeps the set of subcommands as one constant array of name, help line and factory function, and
 * hands it out as a span. The factories are only declared here, so a row whose factory is defined
 * nowhere fails at link time.
 */
#include "commands/command_table.h"

namespace hb {

// Each made in its own file, named for the command.
std::unique_ptr<Command> makeReport();
std::unique_ptr<Command> makeExport();
std::unique_ptr<Command> makeCheck();
std::unique_ptr<Command> makeBackup();
std::unique_ptr<Command> makeImport();
std::unique_ptr<Command> makeTargets();
std::unique_ptr<Command> makeDiff();
std::unique_ptr<Command> makeMerge();
std::unique_ptr<Command> makeHistory();
std::unique_ptr<Command> makeRestore();

namespace {

// Names the factories without calling them: building the table makes no Command.
const CommandEntry kCommands[] = {
    {"report", "A year by category and month, or every year", makeReport},
    {"export", "Every recorded month as CSV, JSON or a journal", makeExport},
    {"check", "What is wrong or suspicious in the record files", makeCheck},
    {"backup", "Copies of both record files, dated, into DIR", makeBackup},
    {"import", "Replaces a ledger with the months of a CSV", makeImport},
    {"targets", "The categories' monthly targets, listed or changed", makeTargets},
    {"diff", "The months that differ from other books or a copy", makeDiff},
    {"merge", "Takes the months of other books or a conflict copy", makeMerge},
    {"history", "The copies in history/, and what changed since", makeHistory},
    {"restore", "Puts a copy of a ledger back, today's kept first", makeRestore},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const CommandEntry> commandTable() { return kCommands; }

}  // namespace hb
