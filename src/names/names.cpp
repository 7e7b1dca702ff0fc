// Cel name file: reading the list's text and telling its encoding, handing
// out its lines as cel, palette and sheet names, the automatic names, and the
// name helpers.
#include "names/names.h"

#include <algorithm>

namespace kisscut {

namespace {

// A line is read with at most this many bytes, its line feed among them; the
// rest of a longer line is read as the next line.
constexpr size_t kLinePiece = 79;
// Bytes read from the file at a time.
constexpr size_t kReadPiece = 64 * 1024;
constexpr char kCtrlZ = '\x1a';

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

// The longest text a list may have before its Ctrl-Z.
constexpr size_t kLongestText = 64 << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's text: its bytes up to the first Ctrl-Z, or all of them. A read
// that fails ends the text there. False when the text is longer than a list
// may be.
bool ReadText(File& file, std::string& text) {
  text.clear();
  std::string piece(kReadPiece, '\0');
  for (;;) {
    const size_t got = file.Read(piece.data(), piece.size());
    const std::string_view read = std::string_view(piece).substr(0, got);
    const size_t end = std::min(read.find(kCtrlZ), read.size());
    text.append(read.substr(0, end));
    if (text.size() > kLongestText) return false;
    if (end < read.size() || got < piece.size()) return true;
  }
}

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

size_t SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

size_t FindLastChar(std::string_view text, char c, Encoding encoding) {
  return Search(text, encoding, [c](char x) { return x == c; }, true);
}

void AddDefaultExt(Name& name, std::string_view ext) {
  const size_t separator = Search(name.bytes, name.encoding, [](char x) { return x == '\\' || x == '/'; }, true);
  const size_t fileName = separator == std::string::npos ? 0 : separator + 1;
  if (FindChar(std::string_view(name.bytes).substr(fileName), '.', name.encoding) == std::string::npos) {
    name.bytes += ext;
  }
}

bool OpenCelNameFile(RunNames& names, const Directory& start, CelNameList& list) {
  const Name& given = names.CelNameFile;
  Input input = OpenInput({given.bytes.substr(SkipSpace(given.bytes)), given.encoding}, start);
  std::string text;
  if (!input.file.IsOpen() || !ReadText(input.file, text)) return false;
  list = CelNameList{};
  list.TextEncoding = EncodingOf(text);
  list.Text = LinesOf(text, list.TextEncoding);
  list.Source = input.file.Id();
  // As on the sets' home system, a directory that cannot be entered leaves
  // the run where it is.
  Enter(input.directory);
  names.PaletteName = {std::string(kDefaultPaletteName), list.TextEncoding};
  return true;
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

}  // namespace kisscut
