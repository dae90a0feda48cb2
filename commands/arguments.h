// The checks of the commands' arguments, each refusing in a sentence that
// says what is wrong and adding nothing to the option's name in the help;
// and the ledgers by their names on the command line.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "records/ledger_layouts.h"

namespace hb {

// A path that names a directory, or a regular file: refused as "not a
// directory" or "no such directory".
CLI::Validator existingDirectory();
CLI::Validator existingFile();

// The ledger named income or expense; none for any other name.
const LedgerKind* ledgerNamed(std::string_view name);
// Refuses a name that is no ledger's, saying orBoth after the choices.
CLI::Validator ledgerName(const char* orBoth);

// The positional words of a command that takes [income|expense] and then
// one path, shown in the help as "[LEDGER] " + what and described as
// "income or expense, then " + described; ledgerAndOther (other_books.h)
// tells them apart.
void addLedgerAndOther(CLI::App& command, std::vector<std::string>& words, const std::string& what,
                       const std::string& described);

// A whole number above 0.
CLI::Validator wholeYear();

// One of the names of choices, refused with the list of them.
template <class Choice>
CLI::Validator oneOf(const std::map<std::string, Choice>& choices) {
  std::string names;
  for (const auto& [name, choice] : choices) names += (names.empty() ? "" : ", ") + name;
  return CLI::Validator(
      [&choices, names](std::string& text) {
        return choices.count(text) != 0 ? std::string() : text + " is not one of " + names;
      },
      "", "");
}

}  // namespace hb
