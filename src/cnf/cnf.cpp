// Starter configuration: where each cel goes, which cels move together,
// the sets, the configuration's name, the names viewers may not find, and
// the file itself.
//
// The configuration holds what every viewer reads alike, each line ending
// in CR LF and none reaching 256 bytes:
//
// | line | content |
// |---|---|
// | `; kisscut ...` | a comment: from which sheet and cel name file kisscut wrote it (printable ASCII, no `%`) |
// | `(w,h)` | the playfield: the sheet's width and height |
// | `[0` | the border colour: palette entry 0 |
// | `%NAME` | the palette, under the name it was written as |
// | `#N NAME` | one line a cel, the first drawn on top: object N, the name its file was written as |
// | `$0 x,y x,y ...` | ten lines, sets 0 to 9: every object's position on the set, in object order; about every 200 bytes the line goes on on the next, which begins with a space |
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

// A name as the comment line shows it: its file name in printable ASCII,
// every other byte (a control character, or a byte of a character beyond
// ASCII, which a viewer might decode in another encoding) and every `%`
// (which viewers read as a setting, comment or not) written as `_`.
std::string InComment(const Name& name) {
  const Name file{name.bytes.substr(FileNameStart(name.bytes, name.encoding)), name.encoding};
  std::string shown(CutAt(file, kCommentName));
  for (size_t at = 0; at < shown.size();) {
    const size_t length = std::min(CharLength(shown, at, file.encoding), shown.size() - at);
    const bool plain = shown[at] >= ' ' && shown[at] < 0x7F && shown[at] != '%';
    if (!plain) shown.replace(at, length, length, '_');
    at += length;
  }
  return shown;
}

// True for a byte that ends a name, or means something else, in a line of a
// configuration.
bool BreaksLine(char c) {
  return c == ' ' || c == ';' || c == '*' || c == ':' || (c >= 0 && c < ' ') || c == '\x7F';
}

// True when the last character of `name` is a lead byte without its second
// byte.
bool EndsInHalfACharacter(const Name& name) {
  size_t at = 0;
  while (at < name.bytes.size()) at += CharLength(name.bytes, at, name.encoding);
  return at > name.bytes.size();
}

}  // namespace

std::optional<Position> Placed(const CelReport& cel, int PartnerOffset) {
  if (cel.Result != OutputResult::kWritten || cel.Bounds.Empty()) return std::nullopt;
  return Position{cel.Bounds.left - cel.Bounds.xOffset - PartnerOffset, cel.Bounds.top - cel.Bounds.yOffset};
}

void Place(const FrameReport& frame, Arrangement& arrangement) {
  if (frame.TooSmall) return;
  const Position corner{frame.x0, frame.y0};
  const Position size{frame.x1 - frame.x0, frame.y1 - frame.y0};
  if (!arrangement.firstCorner) {
    arrangement.firstCorner = corner;
    arrangement.firstSize = size;
  }
  const bool flagged = (frame.Cel && frame.Cel->Flagged) || (frame.Partner && frame.Partner->Flagged);
  if (flagged && size != arrangement.firstSize) arrangement.inRegistration = false;
  const bool oneObject = frame.Cel && frame.Cel->Flagged && frame.Partner && frame.Partner->Flagged;
  bool placedOne = false;
  for (const auto& [cel, shift] : {std::pair(&frame.Cel, 0), std::pair(&frame.Partner, frame.PartnerOffset)}) {
    const std::optional<Position> placed = *cel ? Placed(**cel, shift) : std::nullopt;
    if (!placed) continue;
    if (!oneObject || !placedOne) arrangement.objects.push_back({*placed, corner, flagged});
    placedOne = true;
    arrangement.cels.push_back({(*cel)->CelName, arrangement.objects.size() - 1});
  }
}

std::vector<Position> Positions(const Arrangement& arrangement, int set) {
  std::vector<Position> positions;
  positions.reserve(arrangement.objects.size());
  const bool dressed = set != 0 && arrangement.inRegistration && arrangement.firstCorner;
  for (const PlacedObject& object : arrangement.objects) {
    Position at = object.onSheet;
    if (dressed && object.flagged) {
      at.x += arrangement.firstCorner->x - object.corner.x;
      at.y += arrangement.firstCorner->y - object.corner.y;
    }
    positions.push_back(at);
  }
  return positions;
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

std::optional<Name> NameInConfiguration(const Name& name) {
  const std::optional<std::string> path = FilePath(name.bytes, name.encoding);
  if (!path) return std::nullopt;
  Name written{path->substr(HasDrive(*path) ? 2 : 0), name.encoding};
  if (std::any_of(written.bytes.begin(), written.bytes.end(), BreaksLine) || EndsInHalfACharacter(written)) {
    return std::nullopt;
  }
  return written;
}

Arrangement AsWritten(const Arrangement& arrangement, std::vector<Name>& left) {
  Arrangement written = arrangement;
  written.cels.clear();
  written.objects.clear();
  // Objects keep their order; each is numbered anew once a cel of it stands.
  std::vector<std::optional<size_t>> renumbered(arrangement.objects.size());
  for (const ListedCel& cel : arrangement.cels) {
    const std::optional<Name> name = NameInConfiguration(cel.CelName);
    if (!name) {
      left.push_back(cel.CelName);
      continue;
    }
    std::optional<size_t>& object = renumbered[cel.object];
    if (!object) {
      object = written.objects.size();
      written.objects.push_back(arrangement.objects[cel.object]);
    }
    written.cels.push_back({*name, *object});
  }
  return written;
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

void AppendSetLine(std::string& text, char group, std::span<const std::optional<Position>> positions,
                   std::string_view lineEnd) {
  std::string line = {'$', group};
  for (const std::optional<Position>& at : positions) {
    const std::string position = at ? Decimal(at->x) + "," + Decimal(at->y) : "*";
    if (line.size() + 1 + position.size() > kPositionsPerLine) {
      text += line;
      text.append(lineEnd);
      line.clear();
    }
    line += " " + position;
  }
  text += line;
  text.append(lineEnd);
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
  const std::vector<ListedCel>& cels = configuration.arrangement.cels;
  for (auto cel = cels.rbegin(); cel != cels.rend(); ++cel) {
    text += "#" + Decimal(static_cast<int64_t>(cel->object)) + " " + cel->CelName.bytes;
    text.append(kLineEnd);
  }
  // Every set has its line: a viewer may show a set that has none as empty.
  for (int set = 0; set < kSets; ++set) {
    const std::vector<Position> positions = Positions(configuration.arrangement, set);
    AppendSetLine(text, '0', std::vector<std::optional<Position>>(positions.begin(), positions.end()), kLineEnd);
  }
  const Bytes file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return write(std::span(&file, 1));
}

}  // namespace kisscut
