/*
 * Names the columns of a ledger's CSV and writes the field that tells which file it was made from,
 * and checks both when a CSV is read back. csvColumns() is the source of the names for the
 * comparison in headerFault() and for its messages. A Fingerprint is started with the file's
 * length and fed the ledger's bytes in order; originOf() sets its value beside the file name and
 * length, originField() writes the three as text, and readOriginField() parses that text strictly.
 */
#include "commands/ledger_csv.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "commands/csv_write.h"

namespace hb {
namespace {

std::string headerText(const LedgerKind& kind) {
  std::string text;
  CsvLine header(text);
  for (const std::string& name : csvColumns(kind)) header.field(name);
  return text;
}

// A spreadsheet may change the case of a name or pad it with blanks.
bool isHeaderOf(const CsvRow& row, const LedgerKind& kind) {
  const std::vector<std::string> names = csvColumns(kind);
  return row.fields.size() == names.size() &&
         std::equal(names.begin(), names.end(), row.fields.begin(),
                    [](const std::string& name, std::string_view field) {
                      return upperCase(name) == upperCase(trimmed(field));
                    });
}

}  // namespace

std::string headerFault(const CsvRow& header, const LedgerKind& kind) {
  if (!header.fault.empty()) return header.fault;
  if (isHeaderOf(header, kind)) return "";
  // The other ledger is found by address, so kind must be kIncomeLedger or kExpenseLedger itself:
  // a copy of the income ledger would be taken for the expense one.
  const LedgerKind& other = &kind == &kIncomeLedger ? kExpenseLedger : kIncomeLedger;
  if (isHeaderOf(header, other))
    return "the header is the " + std::string(other.name) + " ledger's: import the file with homebooks import " +
           std::string(other.name);
  // The first name alone decides here, as csvColumns() puts the ledger column in front only for
  // more than one ledger.
  if (upperCase(trimmed(header.fields.front())) == upperCase(kLedgerColumn))
    return "the header is that of both ledgers: import the CSV of one, as homebooks export " +
           std::string(kind.name) + " writes it";
  return "the header is not the " + std::string(kind.name) + " ledger's, which is " + headerText(kind);
}

namespace {

// Odd, so that multiplying by it modulo 2^64 loses nothing: different inputs give different
// products.
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15;

}  // namespace

// Each 8 bytes are mixed in with a multiply, whose high bits are folded
// back down, so that a change of any bit anywhere changes the whole result.
// Not a defence against anyone: a check that the bytes are those of before.
Fingerprint::Fingerprint(std::uint64_t length) : h_(length * kMultiplier) {}

void Fingerprint::mix(std::uint64_t word) {
  h_ = (h_ ^ word) * kMultiplier;
  h_ ^= h_ >> 29;
}

// The bytes come in pieces of any length; a word split between two waits
// for its rest.
void Fingerprint::add(std::span<const std::uint8_t> bytes) {
  // Between calls word_ holds pending_ bytes, 0 to 7, with zeros after them. Given pieces of 5 and
  // 6 bytes, the first leaves 5 waiting, and the second gives 3 to finish the word and leaves 3,
  // just as one piece of 11 would.
  std::size_t i = 0;
  if (pending_ > 0) {
    const std::size_t taken = std::min(bytes.size(), 8 - pending_);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&word_) + pending_, bytes.data(), taken);
    pending_ += taken;
    i = taken;
    if (pending_ < 8) return;
    mix(word_);
    pending_ = 0;
  }
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    mix(word);
  }
  word_ = 0;
  pending_ = bytes.size() - i;
  std::memcpy(&word_, bytes.data() + i, pending_);
}

std::uint64_t Fingerprint::value() const {
  // The waiting bytes are mixed into a copy, so more can be added afterwards. pending_ goes in
  // too, as one waiting zero byte and two leave the same word_.
  const std::uint64_t h = (h_ ^ word_ ^ pending_) * kMultiplier;
  return h ^ (h >> 32);
}

namespace {

constexpr std::string_view kBytes = " bytes fingerprint ";

}  // namespace

std::vector<std::string> csvColumns(std::span<const LedgerKind* const> kinds) {
  std::vector<std::string> names;
  if (kinds.size() > 1) names.emplace_back(kLedgerColumn);
  names.insert(names.end(), {"record", "year", "month"});
  for (const LedgerKind* kind : kinds) names.insert(names.end(), kind->categories.begin(), kind->categories.end());
  names.emplace_back("total");
  return names;
}

std::vector<std::string> csvColumns(const LedgerKind& kind) {
  const LedgerKind* const one[] = {&kind};
  return csvColumns(one);
}

Origin originOf(const LedgerSnapshot& ledger) {
  Fingerprint fingerprint(ledger.fileLength());
  forEachWindow(ledger, [&](RecordNumber, std::span<const std::uint8_t> bytes) { fingerprint.add(bytes); });
  return originOf(ledger, fingerprint);
}

// The fingerprint must have been started with this ledger's file length and given the same bytes
// in the same order as in the overload above, for both to give one origin.
Origin originOf(const LedgerSnapshot& ledger, const Fingerprint& fingerprint) {
  return {std::string(ledger.layout().fileName), ledger.fileLength(), fingerprint.value()};
}

std::string originField(const Origin& origin) {
  char hex[16];
  // to_chars writes no leading zeros, and readOriginField() takes exactly 16 digits, so the front
  // is filled: 1a2b gets twelve zeros before it.
  const auto end = std::to_chars(hex, hex + sizeof hex, origin.fingerprint, 16).ptr;
  return std::string(1, kOriginMark) + " " + origin.fileName + " " + std::to_string(origin.length) +
         std::string(kBytes) + std::string(static_cast<std::size_t>(hex + sizeof hex - end), '0') +
         std::string(hex, end);
}

std::optional<Origin> readOriginField(std::string_view field) {
  const std::string_view mark = "# ";
  if (!field.starts_with(mark)) return std::nullopt;
  field.remove_prefix(mark.size());
  Origin origin;
  const std::size_t blank = field.find(' ');
  if (blank == std::string_view::npos || blank == 0) return std::nullopt;
  origin.fileName = field.substr(0, blank);
  field.remove_prefix(blank + 1);
  auto [afterLength, lengthError] = std::from_chars(field.data(), field.data() + field.size(), origin.length);
  if (lengthError != std::errc() || afterLength == field.data()) return std::nullopt;
  field.remove_prefix(static_cast<std::size_t>(afterLength - field.data()));
  if (!field.starts_with(kBytes)) return std::nullopt;
  field.remove_prefix(kBytes.size());
  if (field.size() != 16) return std::nullopt;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), origin.fingerprint, 16);
  // After a first digit, from_chars stops without an error at a character that is no hex digit, so
  // the end is compared as well: all 16 must be digits.
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return origin;
}

}  // namespace hb
