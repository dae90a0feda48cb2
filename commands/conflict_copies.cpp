/*
 * Recognises sync engines' conflict copies of the ledgers by file name alone, without opening
 * them. A name is tried against each ledger and each pattern in turn; the directory listing keeps
 * the names that match, and the note is worded from that listing.
 */
#include "commands/conflict_copies.h"

#include <algorithm>

#include "commands/escape.h"
#include "commands/wording.h"

namespace hb {
namespace {

constexpr ConflictPattern kPatterns[] = {
    {"Syncthing", ".sync-conflict-", "", ""},
    {"Nextcloud", " (conflicted copy ", "", ")"},
    {"Dropbox", " (", "'s conflicted copy", ")"},
};

bool matches(std::string_view name, const RecordLayout& layout, const ConflictPattern& p) {
  const std::string_view file = layout.fileName;
  // The layout's file name must contain a dot: without one, substr would be given npos and throw.
  const std::size_t dot = file.rfind('.');
  const std::string_view stem = file.substr(0, dot), extension = file.substr(dot);
  const std::size_t fixed = stem.size() + p.start.size() + p.end.size() + extension.size();
  // Requiring more than the fixed length keeps the middle from being empty and its length from
  // wrapping below zero. For INCOME.REC and Syncthing the fixed length is 6 + 15 + 0 + 4 = 25, so
  // INCOME.sync-conflict-.REC, exactly 25 long, is refused.
  if (name.size() <= fixed || !name.starts_with(stem) || !name.ends_with(extension)) return false;
  name.remove_prefix(stem.size());
  name.remove_suffix(extension.size());
  if (!name.starts_with(p.start) || !name.ends_with(p.end)) return false;
  const std::string_view middle = name.substr(p.start.size(), name.size() - p.start.size() - p.end.size());
  return p.contains.empty() || middle.find(p.contains) != std::string_view::npos;
}

}  // namespace

std::span<const ConflictPattern> conflictPatterns() { return kPatterns; }

const LedgerKind* conflictCopyOf(std::string_view name) {
  for (const LedgerKind* kind : {&kIncomeLedger, &kExpenseLedger})
    for (const ConflictPattern& p : kPatterns)
      if (matches(name, kind->layout, p)) return kind;
  return nullptr;
}

std::vector<std::filesystem::path> conflictCopiesIn(const std::filesystem::path& books) {
  std::vector<std::filesystem::path> copies;
  std::error_code error;
  // With the error code given, a directory that cannot be opened yields no entries, and so an
  // empty list.
  for (const auto& entry : std::filesystem::directory_iterator(books, error))
    if (conflictCopyOf(entry.path().filename().string())) copies.push_back(entry.path());
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(copies.begin(), copies.end());
  return copies;
}

std::string conflictCopiesNote(const std::filesystem::path& books) {
  const std::vector<std::filesystem::path> copies = conflictCopiesIn(books);
  if (copies.empty()) return "";
  std::string names;
  for (const auto& copy : copies) names += (names.empty() ? "" : ", ") + printable(copy.filename().string());
  return counted(copies.size(), "conflict copy", "conflict copies") + " of a sync engine beside the books (" + names +
         "): homebooks merge takes " + (copies.size() == 1 ? "its" : "their") + " months, homebooks check says more";
}

}  // namespace hb
