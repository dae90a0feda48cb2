/*
 * Checks and declarations for command-line arguments, built on CLI11. A validator returns an empty
 * string to accept a word and otherwise the message to show the user, so each check here words its
 * own refusal.
 */
#include "commands/arguments.h"

#include <charconv>
#include <filesystem>

namespace hb {
namespace {

CLI::Validator existing(const char* kind, bool (*is)(const std::filesystem::path&, std::error_code&)) {
  return CLI::Validator(
      [kind, is](std::string& path) {
        // Taking an error code keeps the file system calls from throwing; a failed query counts as
        // a refusal.
        std::error_code error;
        if (is(path, error)) return std::string();
        // A file given for a directory reads "not a directory: x", a missing path "no such
        // directory: x".
        return (std::filesystem::exists(path, error) ? "not a " : "no such ") + std::string(kind) + ": " + path;
      },
      "", "");
}

}  // namespace

CLI::Validator existingDirectory() { return existing("directory", std::filesystem::is_directory); }
CLI::Validator existingFile() { return existing("file", std::filesystem::is_regular_file); }

// The match is exact, case included; null means no such ledger.
const LedgerKind* ledgerNamed(std::string_view name) {
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger})
    if (kind->name == name) return kind;
  return nullptr;
}

CLI::Validator ledgerName(const char* orBoth) {
  // Only the pointer is captured, so the text must outlive the validator.
  return CLI::Validator(
      [orBoth](std::string& name) {
        return ledgerNamed(name) ? std::string() : name + " is no ledger: give income or expense" + orBoth;
      },
      "", "");
}

void addLedgerAndOther(CLI::App& command, std::vector<std::string>& words, const std::string& what,
                       const std::string& described) {
  command.add_option("[LEDGER] " + what, words, "income or expense, then " + described)
      ->type_name("")
      ->required()
      ->expected(1, 2);
}

CLI::Validator wholeYear() {
  return CLI::Validator(
      [](std::string& text) {
        int year = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
        // Parsing must reach the end, which refuses "2026x"; "0", "-5" and numbers too large for
        // an int fail too.
        if (error == std::errc() && end == text.data() + text.size() && year > 0) return std::string();
        return text + " is not a year: give it as a whole number above 0, such as 2026";
      },
      "", "");
}

}  // namespace hb
