// Cel name file: reading the list's text, handing out its lines as cel,
// palette and sheet names, the automatic names, and the name helpers.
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

// The file's text as it is read: up to its first Ctrl-Z, carriage returns
// dropped wherever they stand. A read that fails ends the text there.
std::string ReadText(File& file) {
  std::string text;
  std::string piece(kReadPiece, '\0');
  for (;;) {
    const size_t got = file.Read(piece.data(), piece.size());
    const std::string_view read = std::string_view(piece).substr(0, got);
    const size_t end = std::min(read.find(kCtrlZ), read.size());
    std::copy_if(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(end), std::back_inserter(text),
                 [](char c) { return c != '\r'; });
    if (end < read.size() || got < piece.size()) return text;
  }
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
  if (!input.file.IsOpen()) return false;
  list = CelNameList{};
  list.Text = ReadText(input.file);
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
