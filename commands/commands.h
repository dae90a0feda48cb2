// The commands, each run to its end: what it reads, what it writes, and the
// exit status it ends with. A failure of the files or the output is a
// ServiceFailure, which the command line reports.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commands/output.h"

namespace hb::commands {

// The exit statuses, as the command line's help tells them.
inline constexpr int kDone = 0;
inline constexpr int kFoundSomething = 1;
inline constexpr int kServiceFailed = 2;
inline constexpr int kUsageError = 64;

enum class ReportFormat { Text, Csv, Html };
enum class ExportFormat { Csv, Json, Journal };

int runReport(const std::filesystem::path& books, std::optional<int> year, ReportFormat format, Output& output);
// ledger "income" or "expense", or empty for both.
int runExport(const std::filesystem::path& books, const std::string& ledger, ExportFormat format, Output& output);
int runCheck(const std::filesystem::path& books, Output& output);
int runBackup(const std::filesystem::path& books, const std::filesystem::path& directory, Output& output);

struct ImportOptions {
  bool dryRun = false;  // the summary alone: nothing is written
  bool force = false;   // even when the ledger has changed since the CSV was exported
};
// Replaces ledger ("income" or "expense") with the months of the CSV file.
// kFoundSomething when the CSV is refused and nothing is written.
int runImport(const std::filesystem::path& books, const std::string& ledger, const std::filesystem::path& csv,
              ImportOptions options, Output& output);

}  // namespace hb::commands
