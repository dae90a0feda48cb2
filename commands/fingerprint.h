// What an export of one ledger says about the file it was made from, so
// that an import of the CSV can tell whether the file has changed since: a
// last row of its own, "# INCOME.REC 399 bytes fingerprint 5f0c...", with
// the file's length and a fingerprint of its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/ledger_snapshot.h"

namespace hb::commands {

struct Origin {
  std::string fileName;
  std::uint64_t length = 0;
  std::uint64_t fingerprint = 0;
  friend bool operator==(const Origin&, const Origin&) = default;
};

// The origin of a CSV made from the ledger as it stands now.
Origin originOf(const LedgerSnapshot& ledger);

// The row's one field. It holds no comma, semicolon or tab, so that a
// spreadsheet that splits fields at any of them gives it back whole.
std::string originField(const Origin& origin);

// A row's first field begins with this when it is the origin row.
inline constexpr char kOriginMark = '#';

// The origin a field written by originField names; none for any other text.
std::optional<Origin> readOriginField(std::string_view field);

}  // namespace hb::commands
