// The host-independent part of the host layer: UTF-8 validation, decimal
// digits, and the path rules that posix.cpp and windows.cpp share (host.h).
#include "platform/platform.h"

#include <algorithm>

#include "platform/host.h"

namespace kisscut {

namespace {

// The number of continuation bytes after `lead`, or -1 when `lead` cannot
// begin a character.
int ContinuationCount(uint8_t lead) {
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// The smallest code point that needs `count` continuation bytes: anything
// below it is an overlong form.
constexpr uint32_t kShortest[] = {0, 0x80, 0x800, 0x10000};

}  // namespace

bool IsValidUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<uint8_t>(text[at]);
    const int count = ContinuationCount(lead);
    if (count < 0 || text.size() - at <= static_cast<size_t>(count)) return false;
    uint32_t point = lead & (0x7F >> count);
    for (int i = 1; i <= count; ++i) {
      const auto next = static_cast<uint8_t>(text[at + static_cast<size_t>(i)]);
      if ((next & 0xC0) != 0x80) return false;
      point = point << 6 | (next & 0x3F);
    }
    if (point < kShortest[count] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    at += 1 + static_cast<size_t>(count);
  }
  return true;
}

std::string Decimal(long value, int width) {
  // The magnitude is taken unsigned, so that the most negative value has one.
  unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  std::string text;
  do {
    text.push_back(static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (text.size() < static_cast<size_t>(std::max(width, 0))) text.append(static_cast<size_t>(width) - text.size(), '0');
  if (value < 0) text.push_back('-');
  std::reverse(text.begin(), text.end());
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

std::string TemporarySuffix(long processId) { return ".kisscut-" + Decimal(processId) + ".tmp"; }

}  // namespace kisscut
