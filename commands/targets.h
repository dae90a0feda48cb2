// The household's monthly targets as TARGETS.CSV holds them: rows of
// ledger,category,amount and an optional month, for a month whose target
// differs from the category's. Read for the report and for check, written
// whole by the targets command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/money.h"
#include "commands/report.h"
#include "records/ledger_layouts.h"

namespace hb {

struct Target {
  const LedgerKind* ledger;
  std::size_t category;
  std::optional<int> month;  // 0 for January; none for every month without its own
  Cents amount;
};

struct BadTargetRow {
  std::size_t line;
  std::string what;  // "amount -5 is not a finite amount of at least 0"
};

struct Targets {
  std::vector<Target> targets;
  std::vector<BadTargetRow> bad;  // left out of targets
};

Targets parseTargets(std::string_view text);

// A target as the file and the command line write it: a plain decimal of
// at least 0 that is money, "400" or "62.50".
std::optional<Cents> targetAmount(const std::string& text);

// TARGETS.CSV of books; none when there is no file.
std::optional<Targets> readTargets(const std::filesystem::path& books);

// The file's text for targets: its header, then a row each in the order of
// the ledgers and their categories, a category's own row before its months'.
std::string targetsCsv(std::vector<Target> targets);

// A month by its word or its first three letters, case aside: 0 for January.
std::optional<int> monthNamed(std::string_view text);

// The category of the ledger named, case aside; none for a name that is not one.
std::optional<std::size_t> categoryNamed(const LedgerKind& ledger, std::string_view name);

// The months recorded in report's year against the targets of each category.
TargetsReport targetsReport(const YearReport& report, const std::vector<Target>& targets);

// "TARGETS.CSV line 3: what".
std::string badRowText(const BadTargetRow& bad);

}  // namespace hb
