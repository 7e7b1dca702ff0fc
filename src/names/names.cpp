// Cel name file: UTF-8 validation and decimal digits for names, reading the
// list's text and telling its encoding, handing out its lines as cel,
// palette and sheet names, the automatic names, and the name helpers.
#include "names/names.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>
#include <vector>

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

std::string Decimal(int64_t value, int width) {
  std::string digits(kMostDigits, '\0');
  digits.resize(PutDecimal(digits.data(), value));
  // Zeros in front, after a sign, for a number shorter than `width`.
  const size_t sign = value < 0 ? 1 : 0;
  const auto wanted = static_cast<size_t>(std::max(width, 0));
  if (digits.size() - sign < wanted) digits.insert(sign, wanted - (digits.size() - sign), '0');
  return digits;
}

void AppendHex(std::string& out, std::string_view prefix, uint32_t code, int digits) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  out.append(prefix);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
}

namespace {

// A line is read with at most this many bytes, its line feed among them; the
// rest of a longer line is read as the next line.
constexpr size_t kLinePiece = 79;
// Bytes read at a time.
constexpr size_t kReadPiece = 64 * 1024;
constexpr char kCtrlZ = '\x1a';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Walks `text` one character at a time in `encoding` and returns the
// position of the first (or, with `last`, the final) single-byte character
// for which `match` holds; npos if there is none.
template <typename Match>
size_t Search(std::string_view text, Encoding encoding, Match match, bool last) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i, encoding)) {
    if (CharLength(text, i, encoding) == 1 && match(text[i])) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

size_t FindChar(std::string_view text, char c, Encoding encoding) {
  return Search(text, encoding, [c](char x) { return x == c; }, false);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// UTF-8 when the text begins with a byte-order mark, or when it holds a byte
// of 0x80 or above and is UTF-8 throughout; otherwise Shift-JIS. An ASCII
// text reads the same either way.
Encoding EncodingOf(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) return Encoding::kUtf8;
  const bool high = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  return high && IsValidUtf8(text) ? Encoding::kUtf8 : Encoding::kShiftJis;
}

// The text as its lines are read: no byte-order mark, carriage returns
// dropped wherever they stand.
std::string LinesOf(std::string_view text, Encoding encoding) {
  if (encoding == Encoding::kUtf8 && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::string lines;
  lines.reserve(text.size());
  std::copy_if(text.begin(), text.end(), std::back_inserter(lines), [](char c) { return c != '\r'; });
  return lines;
}

// The next line of the list, at most kLinePiece bytes ending after its line
// feed; empty at the end of the text.
std::string_view NextLine(CelNameList& list) {
  const std::string_view rest = std::string_view(list.Text).substr(list.Next);
  const std::string_view piece = rest.substr(0, kLinePiece);
  const size_t lineFeed = piece.find('\n');
  const std::string_view line = lineFeed == std::string_view::npos ? piece : piece.substr(0, lineFeed + 1);
  list.Next += line.size();
  return line;
}

}  // namespace

bool ReadCelNameText(const std::function<size_t(char* data, size_t size)>& read, std::string& text) {
  text.clear();
  std::string piece(kReadPiece, '\0');
  for (;;) {
    const size_t got = read(piece.data(), piece.size());
    const std::string_view bytes = std::string_view(piece).substr(0, got);
    const size_t end = std::min(bytes.find(kCtrlZ), bytes.size());
    text.append(bytes.substr(0, end));
    if (text.size() > kLongestListText) return false;
    if (end < bytes.size() || got < piece.size()) return true;
  }
}

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::optional<std::string> FilePath(std::string_view path, Encoding encoding) {
  size_t start = HasDrive(path) ? 2 : 0;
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

std::optional<std::string> SlashedPath(const Name& name) {
  const std::optional<std::string> trimmed = FilePath(name.bytes, name.encoding);
  if (!trimmed) return std::nullopt;
  std::string_view path = *trimmed;
  if (HasDrive(path)) path.remove_prefix(2);
  std::string slashed;
  slashed.reserve(path.size());
  for (size_t i = 0; i < path.size(); i += CharLength(path, i, name.encoding)) {
    const bool separator = CharLength(path, i, name.encoding) == 1 && path[i] == '\\';
    slashed.append(separator ? "/" : path.substr(i, CharLength(path, i, name.encoding)));
  }
  if (slashed.empty()) return std::nullopt;
  return WithoutDotDot(slashed);
}

std::string WithoutDotDot(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  const bool rooted = path.front() == '/';
  std::vector<std::string_view> parts;  // only `..` before the first name
  for (size_t start = rooted ? 1 : 0; start <= slash;) {
    const size_t end = path.find('/', start);
    const std::string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      parts.push_back(part);
    } else if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!rooted) {
      parts.push_back(part);  // up from where the name is resolved
    }  // and above the root lies the root itself
  }
  std::string reduced = rooted ? "/" : "";
  for (const std::string_view part : parts) reduced.append(part).push_back('/');
  return reduced.append(path.substr(slash + 1));
}

bool NamesADirectory(const Name& name) {
  const std::optional<std::string> path = FilePath(name.bytes, name.encoding);
  if (!path) return false;
  const std::string_view last = std::string_view(*path).substr(FileNameStart(*path, name.encoding));
  return last == "." || last == "..";
}

size_t SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

size_t FindLastChar(std::string_view text, char c, Encoding encoding) {
  return Search(text, encoding, [c](char x) { return x == c; }, true);
}

std::string FoldAsciiCase(std::string_view text, Encoding encoding) {
  std::string folded;
  folded.reserve(text.size());
  ForEachChar(text, encoding, [&folded](std::string_view c) {
    if (c.size() == 1) {
      folded.push_back(AsciiLower(c.front()));
    } else {
      folded.append(c);
    }
  });
  return folded;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b, Encoding encoding) {
  return a.size() == b.size() && FoldAsciiCase(a, encoding) == FoldAsciiCase(b, encoding);
}

namespace {

bool IsControl(uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }
bool IsBidiControl(uint32_t code) { return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069); }
bool IsContinuation(uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }
bool IsSecondByte(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC); }

uint8_t ByteAt(std::string_view text, size_t at) { return at < text.size() ? static_cast<uint8_t>(text[at]) : 0; }

// The UTF-8 character at `text[at]`: its length and its code point; length
// 1 and the byte itself for a byte that begins no character.
std::pair<size_t, uint32_t> Utf8CharAt(std::string_view text, size_t at) {
  const uint8_t lead = ByteAt(text, at);
  const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                       : 1;
  uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (!IsContinuation(ByteAt(text, at + k))) return {1, lead};
    code = code << 6 | (ByteAt(text, at + k) & 0x3F);
  }
  return {length, code};
}

// True when UTF-8 reads the bytes at `text[at]` as a C1 or bidirectional
// control; `length` is how many bytes they take.
bool Utf8ControlAt(std::string_view text, size_t at, size_t& length) {
  const auto [bytes, code] = Utf8CharAt(text, at);
  length = bytes;
  return bytes > 1 && (IsControl(code) || IsBidiControl(code));
}

// `name`, read as UTF-8, shown: its controls escaped by their code, and a
// byte that begins no character as a byte.
void ShowUtf8(std::string_view name, std::string& shown) {
  for (size_t at = 0; at < name.size();) {
    const auto [length, code] = Utf8CharAt(name, at);
    if (IsControl(code) || IsBidiControl(code) || (length == 1 && code >= 0x80)) {
      AppendHex(shown, code > 0xFF ? "\\u" : "\\x", code, code > 0xFF ? 4 : 2);
    } else {
      shown.append(name.substr(at, length));
    }
    at += length;
  }
}

// `name`, read as Shift-JIS, shown: a character that is a control, or that
// holds a byte of what UTF-8 reads as one (wherever that begins), as its
// bytes.
void ShowShiftJis(std::string_view name, std::string& shown) {
  std::vector<bool> utf8Control(name.size(), false);
  for (size_t at = 0, length = 0; at < name.size(); ++at) {
    if (Utf8ControlAt(name, at, length)) {
      std::fill_n(utf8Control.begin() + static_cast<std::ptrdiff_t>(at), length, true);
    }
  }
  for (size_t at = 0; at < name.size();) {
    const uint8_t byte = ByteAt(name, at);
    const size_t length = IsLeadByte(byte) && IsSecondByte(ByteAt(name, at + 1)) ? 2 : 1;
    const bool holdsUtf8Control = utf8Control[at] || (length == 2 && utf8Control[at + 1]);
    if ((length == 1 && IsControl(byte)) || holdsUtf8Control) {
      for (size_t k = 0; k < length; ++k) AppendHex(shown, "\\x", ByteAt(name, at + k), 2);
    } else {
      shown.append(name.substr(at, length));
    }
    at += length;
  }
}

}  // namespace

bool EscapeControls(std::string_view name, Encoding encoding, std::string& shown) {
  // Printable ASCII shows as it is in every encoding.
  if (std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) return false;
  shown.clear();
  if (encoding == Encoding::kUtf8) {
    ShowUtf8(name, shown);
  } else {
    ShowShiftJis(name, shown);
  }
  return shown != name;
}

size_t FileNameStart(std::string_view path, Encoding encoding) {
  const size_t separator = Search(path, encoding, [](char x) { return x == '\\' || x == '/'; }, true);
  if (separator != std::string_view::npos) return separator + 1;
  return HasDrive(path) ? 2 : 0;
}

void AddDefaultExt(Name& name, std::string_view ext) {
  const size_t fileName = FileNameStart(name.bytes, name.encoding);
  if (FindChar(std::string_view(name.bytes).substr(fileName), '.', name.encoding) == std::string::npos) {
    name.bytes += ext;
  }
}

CelNameList OpenCelNameFile(std::string_view text, RunNames& names) {
  CelNameList list;
  list.TextEncoding = EncodingOf(text);
  list.Text = LinesOf(text, list.TextEncoding);
  names.PaletteName = {std::string(kDefaultPaletteName), list.TextEncoding};
  return list;
}

bool NextCelName(CelNameList& list, RunNames& names, Name& CelName) {
  for (std::string_view piece = NextLine(list); !piece.empty(); piece = NextLine(list)) {
    // A NUL byte ends the text of a line, as it ends any name.
    std::string_view line = piece.substr(0, piece.find('\0'));
    line = line.substr(0, FindChar(line, '\n', list.TextEncoding));
    const size_t first = SkipSpace(line);
    if (first == line.size() || line[first] == '#') continue;
    if (line[first] == '%') {
      names.PaletteName = {std::string(line.substr(first + 1)), list.TextEncoding};
      AddDefaultExt(names.PaletteName, ".Kcf");
    } else if (line[first] == '<') {
      names.DibName = {std::string(line.substr(first + 1)), list.TextEncoding};
      AddDefaultExt(names.DibName, ".DIB");
    } else {
      CelName = {std::string(line), list.TextEncoding};
      AddDefaultExt(CelName, ".Cel");
      return true;
    }
  }
  CelName = {"Kiss" + Decimal(list.AutoCelCount++, 4) + ".Cel", list.TextEncoding};
  return false;
}

void SkipRestOfList(CelNameList& list, RunNames& names) {
  Name unused;
  while (NextCelName(list, names, unused)) {
  }
}

}  // namespace kisscut
