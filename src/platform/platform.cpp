// Host layer, the parts every host shares: UTF-8 validation, decimal digits,
// the rule for a path's last component and the names of new files.
#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "platform/platform.h"

namespace kisscut {

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length the lead byte announces, and the range its second byte must
    // lie in so that the form is the shortest one, no surrogate and at most
    // U+10FFFF.
    size_t length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    const auto second = static_cast<uint8_t>(text[i + 1]);
    if (second < low || second > high) return false;
    for (size_t k = 2; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

namespace {

// "000", "001" and so on to "999".
constexpr std::array<char, 3000> kDigitTriples = [] {
  std::array<char, 3000> triples{};
  for (size_t i = 0; i < 1000; ++i) {
    triples[3 * i] = static_cast<char>('0' + i / 100);
    triples[3 * i + 1] = static_cast<char>('0' + i / 10 % 10);
    triples[3 * i + 2] = static_cast<char>('0' + i % 10);
  }
  return triples;
}();

// The number of digits of each number below 1000.
constexpr std::array<uint8_t, 1000> kDigitCount = [] {
  std::array<uint8_t, 1000> counts{};
  for (size_t i = 0; i < 1000; ++i) counts[i] = i >= 100 ? 3 : i >= 10 ? 2 : 1;
  return counts;
}();

}  // namespace

char* PutDecimalBefore(char* end, uint32_t value) {
  // Three digits at a time from a table, the last group always whole: its
  // leading zeros land before the returned position, where the next writes
  // go. Sheets can have hundreds of thousands of frames too small to cut,
  // each reported with five numbers, so this is counted in instructions.
  while (value >= 1000) {
    const uint32_t high = value / 1000;
    end -= 3;
    std::memcpy(end, &kDigitTriples[3 * (value - 1000 * high)], 3);
    value = high;
  }
  std::memcpy(end - 3, &kDigitTriples[3 * value], 3);
  return end - kDigitCount[value];
}

std::string Decimal(long value, int width) {
  char digits[16];
  char* const end = std::end(digits);
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const std::string_view number(PutDecimalBefore(end, static_cast<uint32_t>(magnitude)), end);
  std::string text = value < 0 ? "-" : "";
  if (number.size() < static_cast<size_t>(std::max(width, 0))) text.append(static_cast<size_t>(width) - number.size(), '0');
  text.append(number);
  return text;
}

// ---------------------------------------------------------------- paths

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<std::string> FilePath(std::string_view path, Encoding encoding) {
  size_t start = path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]) ? 2 : 0;
  size_t end = start;  // just past the component's last byte that is no space or dot
  for (size_t at = start; at < path.size(); at += CharLength(path, at, encoding)) {
    const char c = path[at];
    if (c == '\\' || c == '/') {
      start = end = at + 1;
    } else if (c != ' ' && c != '.') {
      end = std::min(at + CharLength(path, at, encoding), path.size());
    }
  }
  const std::string_view last = path.substr(start);
  if (end == start && last != "." && last != "..") return std::nullopt;
  return std::string(path.substr(0, end == start ? path.size() : end));
}

std::string TemporarySuffix(long processId, int attempt) {
  return ".kisscut-" + Decimal(processId) + (attempt == 0 ? "" : "-" + Decimal(attempt)) + ".tmp";
}

}  // namespace kisscut
