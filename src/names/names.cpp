#include "names/names.h"

#include <algorithm>

namespace kisscut {

namespace {

// A line is read with at most this many bytes, its line feed among them; the
// rest of a longer line is read as the next line.
constexpr size_t kLinePiece = 79;

// Walks `text` one character at a time, a Shift-JIS double-byte character
// counting as one that never matches, and returns the position of the first
// (or, with `last`, the final) single-byte character for which `match` holds.
// A lead byte with nothing after it ends the walk.
template <typename Match>
size_t Search(std::string_view text, Match match, bool last) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsLeadByte(static_cast<uint8_t>(text[i]))) {
      ++i;
    } else if (match(text[i])) {
      found = i;
      if (!last) break;
    }
  }
  return found;
}

size_t FindChar(std::string_view text, char c) {
  return Search(text, [c](char x) { return x == c; }, false);
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

size_t SkipSpace(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i;
}

size_t FindLastChar(std::string_view text, char c) {
  return Search(text, [c](char x) { return x == c; }, true);
}

size_t FindLastSeparator(std::string_view text) {
  return Search(text, [](char x) { return x == '\\' || x == '/'; }, true);
}

void AddDefaultExt(std::string& name, std::string_view ext) {
  const size_t separator = FindLastSeparator(name);
  const size_t fileName = separator == std::string::npos ? 0 : separator + 1;
  if (FindChar(std::string_view(name).substr(fileName), '.') == std::string::npos) name += ext;
}

int OpenCelNameFile(NameState& names) {
  const std::string_view path = std::string_view(names.CelNameFile).substr(SkipSpace(names.CelNameFile));
  std::string found;
  File file = OpenInput(path, names.StartDirectory, &found);
  if (!file.IsOpen()) {
    names.Stream = TextInput();
    return 0;
  }
  names.CelNameFileId = file.Id();
  names.Stream = TextInput(std::move(file));
  // Drive letters have no meaning on this host; the directory is the one the
  // file was actually found in. A file at the root enters the root.
  const size_t separator = found.rfind('/');
  if (separator != std::string::npos) {
    EnterDirectory(separator == 0 ? "/" : std::string_view(found).substr(0, separator), names.StartDirectory);
  }
  names.AutoCelCount = 0;
  names.PaletteName = "Kiss.Kcf";
  return 1;
}

int NextCelName(NameState& names) {
  std::string line;
  while (names.Stream.ReadLine(line, kLinePiece)) {
    // A NUL byte ends the text of a line, as it ends any name.
    line.resize(std::min(line.find('\0'), line.size()));
    const size_t lineFeed = FindChar(line, '\n');
    if (lineFeed != std::string::npos) line.resize(lineFeed);
    const size_t first = SkipSpace(line);
    if (first == line.size() || line[first] == '#') continue;
    if (line[first] == '%') {
      names.PaletteName = line.substr(first + 1);
      AddDefaultExt(names.PaletteName, ".Kcf");
    } else if (line[first] == '<') {
      names.DibName = line.substr(first + 1);
      AddDefaultExt(names.DibName, ".DIB");
    } else {
      names.CelName = std::move(line);
      AddDefaultExt(names.CelName, ".Cel");
      return 1;
    }
  }
  names.CelName = Printf("Kiss%04d.Cel", names.AutoCelCount++);
  return 0;
}

void CloseCelNameFile(NameState& names) { names.Stream.Close(); }

}  // namespace kisscut
