// Text from the record files made safe for where it goes: a terminal never
// gets a control byte from a month field, and every output format quotes
// what it must.
#pragma once

#include <string>
#include <string_view>

namespace hb {

// Printable ASCII as it is; every other byte, and the backslash itself, as
// \xNN, so that the bytes can be told back from the text.
std::string printable(std::string_view bytes);
void appendPrintable(std::string& out, std::string_view bytes);

// A value the user gave, in double quotes for a message: printable, and cut
// after about kQuotedLength characters with "...", so that a message about
// a 5 MB cell is a line.
inline constexpr std::size_t kQuotedLength = 40;
std::string inQuotes(std::string_view bytes);

// An RFC 4180 field: quoted when it holds a comma, a quote, a line break or
// blanks at either end, with its quotes doubled.
std::string csvField(std::string_view text);
void appendCsvField(std::string& out, std::string_view text);

// A JSON string with its quotes.
std::string jsonString(std::string_view text);
void appendJsonString(std::string& out, std::string_view text);

// Text for an HTML element or attribute.
std::string htmlText(std::string_view text);

}  // namespace hb
