// Starter configuration: where each cel goes, the configuration's name, the
// names viewers may not find, and the file itself.
//
// The configuration holds what every viewer reads alike, each line ending
// in CR LF and none reaching 256 bytes:
//
// | line | content |
// |---|---|
// | `; kisscut ...` | a comment: from which sheet and cel name file kisscut wrote it (no `%` in it) |
// | `(w,h)` | the playfield: the sheet's width and height |
// | `[0` | the border colour: palette entry 0 |
// | `%NAME` | the palette, as the cel name file names it |
// | `#N NAME` | one line a cel, the first drawn on top: object N, its name as the list gives it |
// | `$0 x,y x,y ...` | every object's position, in object order; about every 200 bytes the line goes on on the next, which begins with a space |
#include "cnf/cnf.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kisscut {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// A `$` line goes on on the next line once it is this long.
constexpr size_t kPositionsPerLine = 200;
// The longest a name may be in the comment line.
constexpr size_t kCommentName = 90;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// The ASCII letters of `text` that are characters of their own in
// `encoding`: none, all in lower case, or some in upper case.
enum class Letters { kNone, kLower, kUpper };
Letters LettersOf(std::string_view text, Encoding encoding) {
  Letters letters = Letters::kNone;
  ForEachChar(text, encoding, [&letters](std::string_view c) {
    if (c.size() != 1 || !IsAsciiLetter(c.front())) return;
    if (letters != Letters::kUpper) letters = IsAsciiLower(c.front()) ? Letters::kLower : Letters::kUpper;
  });
  return letters;
}

// The start of `name`, at most `most` bytes and never half a character.
std::string_view CutAt(const Name& name, size_t most) {
  size_t end = 0;
  for (size_t at = 0; at < name.bytes.size(); at += CharLength(name.bytes, at, name.encoding)) {
    if (at + CharLength(name.bytes, at, name.encoding) > most) break;
    end = std::min(at + CharLength(name.bytes, at, name.encoding), name.bytes.size());
  }
  return std::string_view(name.bytes).substr(0, end);
}

// A name as the comment line shows it: its file name, with no `%` (which
// viewers read as a setting, comment or not) and no control character.
std::string InComment(const Name& name) {
  const Name file{name.bytes.substr(FileNameStart(name.bytes, name.encoding)), name.encoding};
  std::string shown(CutAt(file, kCommentName));
  std::replace_if(shown.begin(), shown.end(), [](char c) { return c == '%' || (c >= 0 && c < ' '); }, '_');
  return shown;
}

}  // namespace

std::optional<PlacedCel> Placed(const CelReport& cel) {
  if (!cel.Written || cel.Bounds.Empty()) return std::nullopt;
  return PlacedCel{cel.CelName, cel.Bounds.left - cel.Bounds.xOffset, cel.Bounds.top - cel.Bounds.yOffset};
}

Name ConfigurationName(const Name& CelNameFile) {
  const std::string path = FilePath(CelNameFile.bytes.substr(SkipSpace(CelNameFile.bytes)), CelNameFile.encoding)
                               .value_or(CelNameFile.bytes);
  std::string file = path.substr(FileNameStart(path, CelNameFile.encoding));
  const size_t dot = FindLastChar(file, '.', CelNameFile.encoding);
  const std::string_view extension = dot == std::string::npos ? std::string_view() : std::string_view(file).substr(dot);
  // The extension's letters decide, or the name's when it has none.
  const Letters inExtension = LettersOf(extension, CelNameFile.encoding);
  const Letters letters = inExtension != Letters::kNone ? inExtension : LettersOf(file, CelNameFile.encoding);
  const bool lower = letters == Letters::kLower;
  file.resize(dot == std::string::npos ? file.size() : dot);
  return {file + (lower ? ".cnf" : ".CNF"), CelNameFile.encoding};
}

bool ViewersMayNotFind(const Name& name) {
  const std::string_view bytes = name.bytes;
  const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '~' || c == '!';
  });
  const size_t dot = bytes.find('.');
  const std::string_view base = bytes.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view() : bytes.substr(dot + 1);
  return !plain || base.empty() || base.size() > 8 || extension.size() > 3 ||
         extension.find('.') != std::string_view::npos;
}

bool WriteConfiguration(const Configuration& configuration,
                        const std::function<bool(std::span<const Bytes> file)>& write) {
  std::string text = "; kisscut wrote this from " + InComment(configuration.DibName) + " and " +
                     InComment(configuration.CelNameFile);
  text.append(kLineEnd);
  text += "(" + Decimal(configuration.width) + "," + Decimal(configuration.height) + ")";
  text.append(kLineEnd);
  text += "[0";
  text.append(kLineEnd);
  text += "%" + configuration.PaletteName.bytes;
  text.append(kLineEnd);
  // The cels cut later, the garments drawn over the doll, come first: a
  // viewer draws the first cel listed on top.
  const std::vector<PlacedCel>& cels = configuration.cels;
  for (size_t object = cels.size(); object-- > 0;) {
    text += "#" + Decimal(static_cast<int64_t>(object)) + " " + cels[object].CelName.bytes;
    text.append(kLineEnd);
  }
  std::string line = "$0";
  for (const PlacedCel& cel : cels) {
    const std::string position = Decimal(cel.x) + "," + Decimal(cel.y);
    if (line.size() + 1 + position.size() > kPositionsPerLine) {
      text += line;
      text.append(kLineEnd);
      line.clear();
    }
    line += " " + position;
  }
  text += line;
  text.append(kLineEnd);
  const Bytes file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return write(std::span(&file, 1));
}

}  // namespace kisscut
