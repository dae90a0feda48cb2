/*
 * Escapes text for terminals, messages, CSV, JSON and HTML. The append functions do the work on
 * the caller's string, and printable, csvField and jsonString wrap them for callers that want a
 * new one. Each function reads its input once, byte by byte, without decoding any character set.
 */
#include "commands/escape.h"

namespace hb {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool shownAsItIs(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\'; }

}  // namespace

std::string printable(std::string_view bytes) {
  std::string out;
  appendPrintable(out, bytes);
  return out;
}

void appendPrintable(std::string& out, std::string_view bytes) {
  for (char ch : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index before
    // kHex. Byte 0x1B comes out as \x1B.
    const auto c = static_cast<unsigned char>(ch);
    if (shownAsItIs(c)) {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
}

// An escape is never cut in two: the text shows whole bytes only.
std::string inQuotes(std::string_view bytes) {
  std::string out = "\"";
  // Counts input bytes, while the limit is on out, which includes the opening quote: 40 plain
  // bytes fit without dots, a 41st brings them.
  std::size_t taken = 0;
  while (taken < bytes.size() && out.size() <= kQuotedLength) appendPrintable(out, bytes.substr(taken++, 1));
  if (taken < bytes.size()) out += "...";
  out += '"';
  return out;
}

std::string csvField(std::string_view text) {
  std::string out;
  appendCsvField(out, text);
  return out;
}

void appendCsvField(std::string& out, std::string_view text) {
  const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                      (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quoted) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    // A quote inside is doubled: 5" becomes "5""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string jsonString(std::string_view text) {
  std::string out;
  appendJsonString(out, text);
  return out;
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      // Bytes from 0x7F up pass unchanged, so the JSON is valid UTF-8 only if the text was.
      out += ch;
    }
  }
  out += '"';
}

std::string htmlText(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Escaping both kinds of quote lets the text stand in an attribute quoted either way.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace hb
