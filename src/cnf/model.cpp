// A configuration read: its lines, cels and sets; objects moved per set,
// cels brought forward or sent back, and the cels of a sheet it lacks
// added; the file written back with every line it did not change as it was
// read.
#include <algorithm>
#include <set>

#include "cnf/cnf.h"

namespace kisscut {

namespace {

using Line = ConfigurationFile::Line;
using Reason = ConfigurationError::Reason;

// Viewers cut a longer line, and read the rest as a line of its own.
constexpr size_t kLongestLine = 255;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Ctrl-Z ends many old files.
bool IsText(char c) { return static_cast<unsigned char>(c) >= ' ' || c == '\t' || c == '\x1a'; }

// Splits `text` into lines ending in CR LF, LF or CR; the last may end in
// none.
ConfigurationError SplitLines(std::string_view text, std::vector<Line>& lines) {
  for (size_t at = 0; at < text.size();) {
    size_t end = at;
    for (; end < text.size() && text[end] != '\r' && text[end] != '\n'; ++end) {
      if (!IsText(text[end])) return {Reason::kNotText, lines.size() + 1};
    }
    if (end - at > kLongestLine) return {Reason::kLineTooLong, lines.size() + 1};
    size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    lines.push_back({.start = at, .end = end, .next = next});
    at = next;
  }
  return {};
}

// Reads the digits at `at` into `value`, which stops growing past `most`.
// False when there is none.
bool ReadNumber(std::string_view text, size_t& at, size_t most, size_t& value) {
  const size_t start = at;
  for (value = 0; at < text.size() && IsDigit(text[at]); ++at) {
    value = std::min(value * 10 + static_cast<size_t>(text[at] - '0'), most + 1);
  }
  return at > start;
}

// The sets of a cel's `:` list in `rest`, what follows its name up to its
// comment: each number 0 to 9 standing alone between blanks. Viewers differ
// on a number of more digits (`:012` is set 12 to some, sets 0, 1 and 2 to
// others) and on a list naming no set (a bare `:` is no set to some): such
// a number is passed over, and a list without a set 0 to 9 shows the cel
// on every set, as no list does, so that the page hides no cel that a
// viewer may show.
uint16_t ReadSets(std::string_view rest) {
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return kAllSets;
  uint16_t sets = 0;
  for (size_t at = colon + 1; at < rest.size();) {
    while (at < rest.size() && IsBlank(rest[at])) ++at;
    const size_t start = at;
    while (at < rest.size() && !IsBlank(rest[at])) ++at;
    if (at == start + 1 && IsDigit(rest[start])) sets |= static_cast<uint16_t>(1 << (rest[start] - '0'));
  }
  return sets != 0 ? sets : kAllSets;
}

// `#N[.fix] NAME [*pal] [:sets] [;comment]`
ConfigurationError ReadCel(std::string_view line, size_t index, ConfigurationFile& file) {
  size_t at = 1;
  size_t object = 0;
  if (!ReadNumber(line, at, kMostObjects, object)) return {Reason::kBadCel, index + 1};
  if (object >= kMostObjects) return {Reason::kTooManyObjects, index + 1};
  if (at < line.size() && line[at] == '.') {
    for (++at; at < line.size() && IsDigit(line[at]);) ++at;  // the fix value, kept as it is
  }
  if (at == line.size() || !IsBlank(line[at])) return {Reason::kBadCel, index + 1};
  while (at < line.size() && IsBlank(line[at])) ++at;
  size_t end = at;
  while (end < line.size() && !IsBlank(line[end]) && line[end] != ';') ++end;
  if (end == at) return {Reason::kBadCel, index + 1};
  const size_t comment = std::min(line.find(';', end), line.size());
  file.cels.push_back({object, Name{std::string(line.substr(at, end - at))}, index, ReadSets(line.substr(end, comment - end))});
  file.objects = std::max(file.objects, object + 1);
  return {};
}

// A coordinate of `x,y`, from `at` on.
Reason ReadCoordinate(std::string_view token, size_t& at, int& value) {
  if (at < token.size() && token[at] == '-') {
    return at + 1 < token.size() && IsDigit(token[at + 1]) ? Reason::kNegativePosition : Reason::kBadPositions;
  }
  size_t number = 0;
  if (!ReadNumber(token, at, kMostPosition, number)) return Reason::kBadPositions;
  if (number > static_cast<size_t>(kMostPosition)) return Reason::kHugePosition;
  value = static_cast<int>(number);
  return Reason::kNone;
}

// The positions of a `$` line after its palette group, or of a line that
// goes on from it: `x,y` or `*` each, separated by blanks.
ConfigurationError ReadPositions(std::string_view text, size_t index, std::vector<std::optional<Position>>& at) {
  for (size_t start = 0;;) {
    while (start < text.size() && IsBlank(text[start])) ++start;
    if (start == text.size()) return {};
    size_t end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view token = text.substr(start, end - start);
    start = end;
    if (token == "*") {
      at.emplace_back();
      continue;
    }
    Position position;
    size_t in = 0;
    Reason reason = ReadCoordinate(token, in, position.x);
    if (reason == Reason::kNone && (in == token.size() || token[in] != ',')) reason = Reason::kBadPositions;
    if (reason == Reason::kNone) reason = ReadCoordinate(token, ++in, position.y);
    if (reason == Reason::kNone && in != token.size()) reason = Reason::kBadPositions;
    if (reason != Reason::kNone) return {reason, index + 1};
    at.push_back(position);
  }
}

// `$g x,y x,y ...`
ConfigurationError ReadSet(std::string_view line, size_t index, ConfigurationFile::Set& set) {
  if (line.size() < 2 || !IsDigit(line[1]) || (line.size() > 2 && !IsBlank(line[2]))) {
    return {Reason::kBadPositions, index + 1};
  }
  set = {.at = {}, .group = line[1], .arranged = true, .changed = false, .line = index, .lines = 1};
  return ReadPositions(line.substr(2), index, set.at);
}

// `(w,h)`; nothing when the line says no more.
std::optional<Position> ReadPlayfield(std::string_view line) {
  size_t at = 1, width = 0, height = 0;
  if (!ReadNumber(line, at, kMostPosition, width) || at == line.size() || line[at] != ',') return std::nullopt;
  ++at;
  if (!ReadNumber(line, at, kMostPosition, height) || at == line.size() || line[at] != ')') return std::nullopt;
  if (width > static_cast<size_t>(kMostPosition) || height > static_cast<size_t>(kMostPosition)) return std::nullopt;
  return Position{static_cast<int>(width), static_cast<int>(height)};
}

// Reads each line of `file` for what it holds.
ConfigurationError ReadLines(ConfigurationFile& file) {
  size_t read = 0;                          // `$` lines so far
  ConfigurationFile::Set* set = nullptr;    // the set a line beginning with a space goes on, if one of kSets
  bool goesOn = false;                      // whether such a line goes on from a `$` line
  bool playfieldRead = false;               // the first `(` line gives the playfield
  for (size_t index = 0; index < file.lines.size(); ++index) {
    Line& line = file.lines[index];
    const std::string_view text = std::string_view(file.text).substr(line.start, line.end - line.start);
    ConfigurationError error;
    if (goesOn && text.starts_with(' ')) {
      if (set) {
        line.kind = Line::Kind::kSetGoesOn;
        ++set->lines;
        error = ReadPositions(text, index, set->at);
      }
    } else if (text.starts_with('$')) {
      // Sets past the tenth are no viewer's: they stay as they are.
      set = read < static_cast<size_t>(kSets) ? &file.sets[read] : nullptr;
      ++read;
      goesOn = true;
      if (set) {
        line.kind = Line::Kind::kSet;
        error = ReadSet(text, index, *set);
      }
    } else {
      goesOn = false;
      if (text.starts_with('#')) {
        line.kind = Line::Kind::kCel;
        error = ReadCel(text, index, file);
      } else if (text.starts_with('(') && !playfieldRead) {
        file.playfield = ReadPlayfield(text);
        playfieldRead = true;
      }
    }
    if (error.reason != Reason::kNone) return error;
  }
  return {};
}

// Appends line `index` of `file`; a line without a line end gets the file's
// when it does not stand last. An empty line ending in LF after a line
// written anew (or moved) that ends in CR alone would make one CR LF with it,
// and the line would be lost: that CR becomes CR LF.
void AppendLine(const ConfigurationFile& file, size_t index, bool last, std::string& out) {
  const Line& line = file.lines[index];
  if (line.start == line.end && line.next > line.end && file.text[line.end] == '\n' && out.ends_with('\r')) {
    out += '\n';
  }
  if (line.next > line.end) {
    out.append(file.text, line.start, line.next - line.start);
    return;
  }
  out.append(file.text, line.start, line.end - line.start);
  if (!last) out += file.lineEnd;
}

// Appends the sets the file lacks, after a line end.
void AppendMissingSets(const ConfigurationFile& file, std::string& out) {
  for (int set = 0; set < kSets; ++set) {
    const ConfigurationFile::Set& missing = file.sets[static_cast<size_t>(set)];
    if (missing.lines != 0) continue;
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += file.lineEnd;
    const char group = missing.arranged ? missing.group : file.sets.front().group;
    AppendSetLine(out, group, PositionsOn(file, set), file.lineEnd);
  }
}

// Where the `#` lines of cels added go: above the first `#` line, or the
// first `$` line, or at the end.
size_t AddedCelsLine(const ConfigurationFile& file) {
  const auto first = [&file](Line::Kind kind) {
    return std::find_if(file.lines.begin(), file.lines.end(), [kind](const Line& line) { return line.kind == kind; });
  };
  auto at = first(Line::Kind::kCel);
  if (at == file.lines.end()) at = first(Line::Kind::kSet);
  return static_cast<size_t>(at - file.lines.begin());
}

// Puts `added` (cel lines numbered from 0, their text at the end of
// `file.text`) into `file` above line `at`, on top of its cels.
void InsertCelLines(ConfigurationFile& file, size_t at, std::vector<Line>& added,
                    std::vector<ConfigurationFile::CelLine>& cels) {
  for (ConfigurationFile::CelLine& cel : file.cels) cel.line += cel.line >= at ? added.size() : 0;
  for (ConfigurationFile::Set& set : file.sets) set.line += set.lines != 0 && set.line >= at ? added.size() : 0;
  for (ConfigurationFile::CelLine& cel : cels) cel.line += at;
  file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  file.cels.insert(file.cels.begin(), cels.begin(), cels.end());
}

}  // namespace

ConfigurationError ReadConfigurationFile(std::string_view text, ConfigurationFile& file) {
  file = ConfigurationFile{};
  file.text = text;
  file.sets.resize(kSets);
  if (const ConfigurationError error = SplitLines(text, file.lines); error.reason != Reason::kNone) return error;
  if (!file.lines.empty() && file.lines.front().next > file.lines.front().end) {
    file.lineEnd = text.substr(file.lines.front().end, file.lines.front().next - file.lines.front().end);
  }
  if (const ConfigurationError error = ReadLines(file); error.reason != Reason::kNone) return error;
  for (const ConfigurationFile::Set& set : file.sets) {
    if (!set.arranged) continue;
    if (set.at.size() < file.objects) return {Reason::kTooFewPositions, set.line + 1};
    if (set.at.size() > file.objects) return {Reason::kTooManyPositions, set.line + 1};
  }
  // Every set repeats set 0 until arranged; a file without sets places nothing.
  if (!file.sets.front().arranged) file.sets.front().at.assign(file.objects, std::nullopt);
  return {};
}

std::vector<ConfigurationError> CelsNotThere(const ConfigurationFile& file,
                                             const std::function<bool(const Name& CelName)>& there) {
  std::vector<ConfigurationError> missing;
  for (const ConfigurationFile::CelLine& cel : file.cels) {
    if (!there(cel.CelName)) missing.push_back({Reason::kCelNotThere, cel.line + 1});
  }
  return missing;
}

std::optional<size_t> FirstFkissLine(const ConfigurationFile& file) {
  for (size_t line = 0; line < file.lines.size(); ++line) {
    const ConfigurationFile::Line& at = file.lines[line];
    if (at.kind == ConfigurationFile::Line::Kind::kKept &&
        std::string_view(file.text).substr(at.start, at.end - at.start).starts_with(";@")) {
      return line + 1;
    }
  }
  return std::nullopt;
}

std::string ConfigurationKey(const Name& CelName) {
  const std::optional<Name> listed = NameInConfiguration(CelName);
  const Name& name = listed ? *listed : CelName;
  return FoldAsciiCase(name.bytes, name.encoding);
}

size_t AddLackingCels(ConfigurationFile& file, const Arrangement& arrangement, std::vector<Name>& left) {
  std::set<std::string> listed;
  for (const ConfigurationFile::CelLine& cel : file.cels) listed.insert(ConfigurationKey(cel.CelName));
  // The new objects are numbered in the order they were cut.
  std::vector<std::optional<size_t>> numbered(arrangement.objects.size());
  std::vector<Position> placed;  // where each new object stands
  std::vector<std::pair<ConfigurationFile::CelLine, std::string>> added;
  for (const ListedCel& cel : arrangement.cels) {
    if (listed.contains(ConfigurationKey(cel.CelName))) continue;
    const size_t object = numbered[cel.object].value_or(file.objects + placed.size());
    std::string line = "#" + Decimal(static_cast<int64_t>(object)) + " " + cel.CelName.bytes;
    if (object >= kMostObjects || line.size() > kLongestLine) {
      left.push_back(cel.CelName);
      continue;
    }
    listed.insert(ConfigurationKey(cel.CelName));
    if (!numbered[cel.object]) {
      numbered[cel.object] = object;
      placed.push_back(arrangement.objects[cel.object].onSheet);
    }
    added.push_back({{object, cel.CelName, 0}, std::move(line)});
  }
  if (added.empty()) return 0;
  // The cel cut last comes first, on top.
  std::vector<Line> lines;
  std::vector<ConfigurationFile::CelLine> cels;
  for (auto cel = added.rbegin(); cel != added.rend(); ++cel) {
    const size_t start = file.text.size();
    file.text += cel->second + file.lineEnd;
    lines.push_back({.kind = Line::Kind::kCel, .start = start, .end = start + cel->second.size(), .next = file.text.size()});
    cels.push_back(cel->first);
    cels.back().line = lines.size() - 1;
  }
  InsertCelLines(file, AddedCelsLine(file), lines, cels);
  file.objects += placed.size();
  for (ConfigurationFile::Set& set : file.sets) {
    if (!set.arranged && &set != &file.sets.front()) continue;
    set.at.insert(set.at.end(), placed.begin(), placed.end());
    set.changed = set.arranged;
  }
  return cels.size();
}

const std::vector<std::optional<Position>>& PositionsOn(const ConfigurationFile& file, int set) {
  const ConfigurationFile::Set& shown = file.sets.at(static_cast<size_t>(set));
  return shown.arranged ? shown.at : file.sets.front().at;
}

bool MoveObject(ConfigurationFile& file, int set, size_t object, Position to) {
  const bool inRange = to.x >= 0 && to.y >= 0 && to.x <= kMostPosition && to.y <= kMostPosition;
  if (set < 0 || set >= kSets || object >= file.objects || !inRange) return false;
  ConfigurationFile::Set& moved = file.sets[static_cast<size_t>(set)];
  if (!moved.arranged) {
    moved.at = file.sets.front().at;
    moved.group = file.sets.front().group;
    moved.arranged = true;
  }
  moved.at[object] = to;
  moved.changed = true;
  return true;
}

void CopySet(ConfigurationFile& file, int from, int to) {
  if (from < 0 || from >= kSets) return;
  // A copy: moving objects on `to` may change the positions `from` shows.
  const std::vector<std::optional<Position>> positions = PositionsOn(file, from);
  for (size_t object = 0; object < positions.size(); ++object) {
    if (positions[object]) MoveObject(file, to, object, *positions[object]);
  }
}

bool BringForward(ConfigurationFile& file, size_t object) {
  bool moved = false;
  for (size_t at = 1; at < file.cels.size(); ++at) {
    if (file.cels[at].object == object && file.cels[at - 1].object != object) {
      std::swap(file.cels[at], file.cels[at - 1]);
      moved = true;
    }
  }
  return moved;
}

bool SendBack(ConfigurationFile& file, size_t object) {
  bool moved = false;
  for (size_t at = file.cels.size(); at-- > 1;) {
    if (file.cels[at - 1].object == object && file.cels[at].object != object) {
      std::swap(file.cels[at], file.cels[at - 1]);
      moved = true;
    }
  }
  return moved;
}

std::string WriteConfigurationFile(const ConfigurationFile& file) {
  // The sets the file lacks follow its last set, or end the file.
  std::optional<size_t> lastSetLine;
  for (const ConfigurationFile::Set& set : file.sets) {
    if (set.lines != 0) lastSetLine = set.line + set.lines - 1;
  }
  std::string out;
  out.reserve(file.text.size() + 64);
  size_t cel = 0;
  size_t set = 0;
  for (size_t index = 0; index < file.lines.size(); ++index) {
    const bool last = index + 1 == file.lines.size();
    switch (file.lines[index].kind) {
      case Line::Kind::kKept:
        AppendLine(file, index, last, out);
        break;
      case Line::Kind::kCel:
        // The cels in their order now, in the places the `#` lines held.
        AppendLine(file, file.cels[cel++].line, last, out);
        break;
      case Line::Kind::kSet: {
        const ConfigurationFile::Set& read = file.sets[set++];
        if (read.changed) {
          AppendSetLine(out, read.group, read.at, file.lineEnd);
        } else {
          for (size_t line = read.line; line < read.line + read.lines; ++line) {
            AppendLine(file, line, line + 1 == file.lines.size(), out);
          }
        }
        break;
      }
      case Line::Kind::kSetGoesOn:
        break;  // written with its set
    }
    if (index == lastSetLine) AppendMissingSets(file, out);
  }
  if (!lastSetLine) AppendMissingSets(file, out);
  return out;
}

}  // namespace kisscut
