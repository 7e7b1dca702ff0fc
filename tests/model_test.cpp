// A configuration read, arranged and written back: kisscut's own and one
// written by hand (comments, FKiSS, palettes, `.fix` values, palette groups,
// `*` for objects without a position, lines that go on), objects moved per
// set, cels brought forward and sent back, the cels of a sheet it lacks
// added, every line not changed written back byte for byte, and the input it
// refuses, by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cnf/cnf.h"
#include "support.h"

namespace kisscut::test {
namespace {

using Reason = ConfigurationError::Reason;

ConfigurationFile ReadOrFail(std::string_view text) {
  ConfigurationFile file;
  const ConfigurationError error = ReadConfigurationFile(text, file);
  EXPECT_EQ(error.reason, Reason::kNone) << "line " << error.line;
  return file;
}

std::string Repeat(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

std::vector<size_t> Objects(const ConfigurationFile& file) {
  std::vector<size_t> objects;
  for (const ConfigurationFile::CelLine& cel : file.cels) objects.push_back(cel.object);
  return objects;
}

// ------------------------------------------------------------ kisscut's own

TEST(ConfigurationFileTest, ReadsKisscutsOwnAndWritesItBackAsItWas) {
  const std::string text = ReadFile(fs::path(KISSCUT_TEST_DATA) / "cnf" / "SET.CNF");
  ConfigurationFile file = ReadOrFail(text);
  EXPECT_EQ(file.objects, 5u);
  EXPECT_EQ(file.playfield, (Position{240, 130}));
  ASSERT_EQ(file.cels.size(), 6u);
  EXPECT_EQ(file.cels.front().CelName.bytes, "HAT.Cel");
  EXPECT_EQ(file.cels.back().CelName.bytes, "BODY.Cel");
  EXPECT_EQ(Objects(file), (std::vector<size_t>{4, 3, 2, 1, 1, 0}));
  for (int set = 0; set < kSets; ++set) {
    EXPECT_EQ(PositionsOn(file, set), (std::vector<std::optional<Position>>{
                                          Position{4, 4}, Position{70, 4}, Position{188, 18}, Position{70, 60},
                                          Position{126, 60}}));
  }
  EXPECT_EQ(WriteConfigurationFile(file), text);

  // The shirt onto the doll on set 1: only that line changes.
  ASSERT_TRUE(MoveObject(file, 1, 1, {6, 30}));
  std::string moved = text;
  const std::string set = "$0 4,4 70,4 188,18 70,60 126,60\r\n";
  moved.replace(moved.find(set) + set.size(), set.size(), "$0 4,4 6,30 188,18 70,60 126,60\r\n");
  EXPECT_EQ(WriteConfigurationFile(file), moved);
  EXPECT_EQ(PositionsOn(file, 1)[1], (Position{6, 30}));
  EXPECT_EQ(PositionsOn(file, 2)[1], (Position{70, 4}));
}

// ------------------------------------------------------------ one written by hand

// Three sets, set 0 going on on a second line; FKiSS before and after; a
// comment among the `#` lines; LF line ends.
constexpr std::string_view kByHand =
    "; A doll drawn by hand\n"
    ";@EventHandler\n"
    ";@initialize()\n"
    ";@ map(#2) unmap(#3)\n"
    "(448,320)\n"
    "[0\n"
    "%DOLL.KCF\n"
    "%ALT.KCF\n"
    "#2.50 HAT.CEL *1 :0 1 2 ;%t128 a hat\n"
    "#0 BODY.CEL\n"
    "#1 SHIRT.CEL\n"
    "#2 BRIM.CEL ;brim\n"
    "; the shoes behind\n"
    "#3.0 SHOE.CEL *0 :1\n"
    "#1 SLEEVE.CEL\n"
    "~ a line no viewer knows\n"
    "$1 10,20 30,40\n"
    " * 50,60\n"
    "$0 1,2 3,4 5,6 *\n"
    "$2 7,8 9,10 11,12 13,14\n"
    ";@ FKiSS after the sets\n";
// Set 0 as the sets the file lacks repeat it.
constexpr std::string_view kSet0 = "$1 10,20 30,40 * 50,60\n";

// `kByHand` with `lines` in the place of its `$` lines and the seven added.
std::string ByHandWithSets(std::string_view lines) {
  std::string text(kByHand);
  const size_t start = text.find("$1 10,20");
  const size_t end = text.find(";@ FKiSS after");
  text.replace(start, end - start, lines);
  return text;
}

// `kByHand` as written back unchanged: its sets, and the seven it lacks.
std::string ByHandWritten() {
  return ByHandWithSets("$1 10,20 30,40\n * 50,60\n$0 1,2 3,4 5,6 *\n$2 7,8 9,10 11,12 13,14\n" + Repeat(kSet0, 7));
}

TEST(ConfigurationFileTest, ReadsOneWrittenByHand) {
  const ConfigurationFile file = ReadOrFail(kByHand);
  EXPECT_EQ(file.objects, 4u);
  EXPECT_EQ(file.playfield, (Position{448, 320}));
  EXPECT_EQ(file.lineEnd, "\n");
  EXPECT_EQ(Objects(file), (std::vector<size_t>{2, 0, 1, 2, 3, 1}));
  std::vector<std::string> names;
  for (const ConfigurationFile::CelLine& cel : file.cels) names.push_back(cel.CelName.bytes);
  EXPECT_EQ(names, (std::vector<std::string>{"HAT.CEL", "BODY.CEL", "SHIRT.CEL", "BRIM.CEL", "SHOE.CEL",
                                              "SLEEVE.CEL"}));
  using Positions = std::vector<std::optional<Position>>;
  EXPECT_EQ(PositionsOn(file, 0), (Positions{Position{10, 20}, Position{30, 40}, std::nullopt, Position{50, 60}}));
  EXPECT_EQ(PositionsOn(file, 1), (Positions{Position{1, 2}, Position{3, 4}, Position{5, 6}, std::nullopt}));
  EXPECT_EQ(PositionsOn(file, 2), (Positions{Position{7, 8}, Position{9, 10}, Position{11, 12}, Position{13, 14}}));
  for (int set = 3; set < kSets; ++set) EXPECT_EQ(PositionsOn(file, set), PositionsOn(file, 0));
}

TEST(ConfigurationFileTest, WritesOneByHandBackWithTenSets) {
  const std::string written = WriteConfigurationFile(ReadOrFail(kByHand));
  EXPECT_EQ(written, ByHandWritten());
  // What it wrote reads back the same, and is written the same again.
  EXPECT_EQ(WriteConfigurationFile(ReadOrFail(written)), written);
}

TEST(ConfigurationFileTest, MovesAnObjectOnOneSet) {
  const std::string set1 = "$0 1,2 3,4 5,6 *\n", set2 = "$2 7,8 9,10 11,12 13,14\n";
  struct Case {
    int set;
    size_t object;
    Position to;
    std::string sets;  // the `$` lines written
  };
  for (const Case& c : std::vector<Case>{
           // Set 0 written anew on one line; the sets the file lacks follow it.
           {0, 3, {0, 0}, "$1 10,20 30,40 * 0,0\n" + set1 + set2 + Repeat("$1 10,20 30,40 * 0,0\n", 7)},
           // An object without a position gets one.
           {1, 3, {440, 310}, "$1 10,20 30,40\n * 50,60\n$0 1,2 3,4 5,6 440,310\n" + set2 + Repeat(kSet0, 7)},
           // A set the file lacks starts as set 0; the others still repeat set 0.
           {5, 2, {32767, 32767}, "$1 10,20 30,40\n * 50,60\n" + set1 + set2 + Repeat(kSet0, 2) +
                                      "$1 10,20 30,40 32767,32767 50,60\n" + Repeat(kSet0, 4)},
       }) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " object " << c.object);
    ConfigurationFile file = ReadOrFail(kByHand);
    ASSERT_TRUE(MoveObject(file, c.set, c.object, c.to));
    EXPECT_EQ(PositionsOn(file, c.set)[c.object], c.to);
    EXPECT_EQ(WriteConfigurationFile(file), ByHandWithSets(c.sets));
  }
}

TEST(ConfigurationFileTest, RefusesAMoveOutOfRangeAndChangesNothing) {
  for (const auto& [set, object, to] : std::vector<std::tuple<int, size_t, Position>>{
           {-1, 0, {0, 0}}, {10, 0, {0, 0}}, {0, 4, {0, 0}}, {0, 0, {-1, 0}}, {0, 0, {0, -1}}, {0, 0, {32768, 0}},
           {3, 0, {0, 32768}}}) {
    SCOPED_TRACE(testing::Message() << set << " " << object << " " << to.x << "," << to.y);
    ConfigurationFile file = ReadOrFail(kByHand);
    EXPECT_FALSE(MoveObject(file, set, object, to));
    EXPECT_EQ(WriteConfigurationFile(file), ByHandWritten());
  }
}

TEST(ConfigurationFileTest, DepthReordersTheCelLinesInTheirPlaces) {
  ConfigurationFile file = ReadOrFail(kByHand);
  ASSERT_TRUE(BringForward(file, 1));
  std::string expected = ByHandWritten();
  const std::string cels =
      "#2.50 HAT.CEL *1 :0 1 2 ;%t128 a hat\n"
      "#1 SHIRT.CEL\n"
      "#0 BODY.CEL\n"
      "#2 BRIM.CEL ;brim\n"
      "; the shoes behind\n"
      "#1 SLEEVE.CEL\n"
      "#3.0 SHOE.CEL *0 :1\n";
  const size_t start = expected.find("#2.50"), end = expected.find("~ a line");
  expected.replace(start, end - start, cels);
  EXPECT_EQ(WriteConfigurationFile(file), expected);
  // Sent back again, the lines are as they were.
  ASSERT_TRUE(SendBack(file, 1));
  EXPECT_EQ(WriteConfigurationFile(file), ByHandWritten());
}

TEST(ConfigurationFileTest, BringsForwardAndSendsBackEachCelOnePlace) {
  struct Case {
    std::vector<size_t> before;
    bool forward;
    size_t object;
    std::vector<size_t> after;  // `before` when nothing moves
  };
  for (const Case& c : std::vector<Case>{
           {{0, 1}, true, 1, {1, 0}},
           {{0, 1}, true, 0, {0, 1}},
           {{0, 1, 1}, true, 1, {1, 1, 0}},
           {{1, 0, 1}, true, 1, {1, 1, 0}},
           {{2, 0, 1, 0}, true, 0, {0, 2, 0, 1}},
           {{0, 1}, false, 0, {1, 0}},
           {{0, 1}, false, 1, {0, 1}},
           {{1, 0, 1, 2}, false, 1, {0, 1, 2, 1}},
           {{0, 0, 1, 2}, false, 0, {1, 0, 0, 2}},
           {{0}, false, 0, {0}},
           {{0}, true, 0, {0}},
           {{1, 1, 0}, true, 1, {1, 1, 0}},
           {{0, 1, 1}, false, 1, {0, 1, 1}},
       }) {
    std::string text;
    for (size_t object : c.before) text += "#" + std::to_string(object) + " C" + std::to_string(text.size()) + ".CEL\n";
    SCOPED_TRACE(text);
    const size_t objects = *std::max_element(c.before.begin(), c.before.end()) + 1;
    ConfigurationFile file = ReadOrFail(text + "$0" + Repeat(" 1,1", static_cast<int>(objects)) + "\n");
    const bool moved = c.forward ? BringForward(file, c.object) : SendBack(file, c.object);
    EXPECT_EQ(moved, c.after != c.before);
    EXPECT_EQ(Objects(file), c.after);
    // The object's own cels keep their order: their names were made in it.
    std::vector<size_t> own;
    for (const ConfigurationFile::CelLine& cel : file.cels) {
      if (cel.object == c.object) own.push_back(std::stoul(cel.CelName.bytes.substr(1)));
    }
    EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
  }
}

// ------------------------------------------------------------ every line kept

TEST(ConfigurationFileTest, KeepsEveryLineItDoesNotChange) {
  const std::string sets = Repeat("$0 1,2\r\n", kSets);
  for (const std::string& text : std::vector<std::string>{
           // FKiSS it does not know, lines no viewer reads, blank lines.
           "#0 A.CEL\r\n;@ whatever((( #9 $0\r\n?\r\n\r\n \r\n" + sets,
           // Line ends of every kind, and none at the end.
           "#0 A.CEL\r" + Repeat("$0 1,2\n", 9) + "$0 1,2",
           "#0 A.CEL\n\r\r\n" + Repeat("$0 1,2\r", kSets),
           // Shift-JIS in a comment and a name, a tab, Ctrl-Z at the end.
           "; \x83" "h\x81[\x83\x8B\r\n#0\t\x83V\x83\x83\x83" "c.CEL\r\n" + sets + "\x1a",
           // An eleventh set, which no viewer reads, and a line going on from it.
           "#0 A.CEL\r\n" + sets + "$0 junk\r\n more junk\r\n",
           // A second playfield line, a border and palettes anywhere.
           "(10,10)\r\n(20,20)\r\n[5\r\n%A.KCF\r\n#0 A.CEL\r\n%B.KCF\r\n" + sets,
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WriteConfigurationFile(ReadOrFail(text)), text);
  }
}

TEST(ConfigurationFileTest, AddsTheSetsItLacksAfterTheLastOrAtTheEnd) {
  struct Case {
    std::string text;
    std::string written;
  };
  for (const Case& c : std::vector<Case>{
           {"#0 A.CEL\n$0 1,2", "#0 A.CEL\n$0 1,2\n" + Repeat("$0 1,2\n", 9)},
           {"#0 A.CEL\r\n#1 B.CEL\r\n", "#0 A.CEL\r\n#1 B.CEL\r\n" + Repeat("$0 * *\r\n", kSets)},
           {"#0 A.CEL", "#0 A.CEL\r\n" + Repeat("$0 *\r\n", kSets)},
           {"", Repeat("$0\r\n", kSets)},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WriteConfigurationFile(ReadOrFail(c.text)), c.written);
  }
}

TEST(ConfigurationFileTest, ACelLineWithoutALineEndMovedUpGetsOne) {
  ConfigurationFile file = ReadOrFail("$0 1,1 2,2\r\n#0 A.CEL\r\n#1 B.CEL");
  ASSERT_TRUE(BringForward(file, 1));
  EXPECT_EQ(WriteConfigurationFile(file), "$0 1,1 2,2\r\n" + Repeat("$0 1,1 2,2\r\n", 9) + "#1 B.CEL\r\n#0 A.CEL\r\n");
}

// A line written anew or moved that ends in CR alone, before an empty line
// ending in LF, would make one CR LF with it: the empty line would go, and a
// line beginning with a blank after it would go on the `$` line.
TEST(ConfigurationFileTest, ALineEndingInCrNeverJoinsTheEmptyLineAfterIt) {
  struct Case {
    std::string text;
    bool forward;  // bring object 1 forward first
    std::string written;
  };
  for (const Case& c : std::vector<Case>{
           // The sets it lacks, after its only one, end in its first line end, CR.
           {"\r$0 \r\n\n \xF7`", false, "\r$0 \r\n" + Repeat("$0\r", 9) + "\n\n \xF7`"},
           // A cel line ending in CR moved before an empty line.
           {"#0 A.CEL\n\n#1 B.CEL\r" + Repeat("$0 1,1 2,2\r", kSets), true,
            "#1 B.CEL\r\n\n#0 A.CEL\n" + Repeat("$0 1,1 2,2\r", kSets)},
       }) {
    SCOPED_TRACE(c.text);
    ConfigurationFile file = ReadOrFail(c.text);
    if (c.forward) {
      ASSERT_TRUE(BringForward(file, 1));
    }
    const std::string written = WriteConfigurationFile(file);
    EXPECT_EQ(written, c.written);
    // Read back, it is the same file, written the same again.
    const ConfigurationFile read = ReadOrFail(written);
    EXPECT_EQ(read.lines.size(), file.lines.size() + (c.forward ? 0 : 9));
    EXPECT_EQ(Objects(read), Objects(file));
    EXPECT_EQ(WriteConfigurationFile(read), written);
  }
}

TEST(ConfigurationFileTest, ReadsTenThousandObjectsAndWritesThemBack) {
  std::string cels, positions = "$0";
  for (int object = 0; object < 10000; ++object) {
    cels += "#" + std::to_string(object) + " C" + std::to_string(object) + ".CEL\r\n";
    positions += (positions.size() % 200 > 190 ? "\r\n " : " ") + std::to_string(object) + ",1";
  }
  const std::string text = cels + Repeat(positions + "\r\n", kSets);
  ConfigurationFile file = ReadOrFail(text);
  EXPECT_EQ(file.objects, 10000u);
  EXPECT_EQ(PositionsOn(file, 9)[9999], (Position{9999, 1}));
  EXPECT_EQ(WriteConfigurationFile(file), text);
}

// ------------------------------------------------------------ continued with a sheet

// A cel as the scan reports it: written, its drawing from (left, top) to
// (right, bottom), with offsets when its frame is flagged.
CelReport Cel(std::string name, int left, int top, int xOffset = 0, int yOffset = 0, bool flagged = false) {
  return {.CelName = {std::move(name)},
          .Bounds = {left, top, left + 3, top + 3, xOffset, yOffset},
          .Flagged = flagged,
          .Result = OutputResult::kWritten};
}

FrameReport Frame(int x0, int y0, CelReport cel, std::optional<CelReport> partner = {}, int PartnerOffset = 0) {
  return {.x0 = x0, .y0 = y0, .x1 = x0 + 20, .y1 = y0 + 20, .PartnerOffset = PartnerOffset, .Cel = cel,
          .Partner = partner};
}

// The arrangement the starter configuration would make of `frames`.
Arrangement Arranged(const std::vector<FrameReport>& frames) {
  Arrangement arrangement;
  for (const FrameReport& frame : frames) Place(frame, arrangement);
  std::vector<Name> left;
  return AsWritten(arrangement, left);
}

// The doll: her body, the shirt drawn whole and cut in two by a partner frame
// (one object on the sheet, both frames flagged), and a skirt, new.
const std::vector<FrameReport> kDollSheet = {
    Frame(0, 0, Cel("BODY.CEL", 2, 3)),
    Frame(20, 0, Cel("SHIRT.CEL", 22, 1, 2, 1, true), Cel("SLEEVE.CEL", 52, 4, 2, 4, true), 30),
    Frame(60, 0, Cel("SKIRT.CEL", 61, 40)),
    // A frame that holds nothing is not placed.
    Frame(90, 0, {.CelName = {"NOTHING.CEL"}, .Bounds = {}, .Flagged = false, .Result = OutputResult::kWritten}),
};

// Continued by hand: comments and FKiSS, palettes, a `.fix` value, palette
// groups, `:` set lists, the sleeves an object of their own, a cel the sheet
// does not have, the body named in lower case, two sets.
constexpr std::string_view kContinued =
    "; Continued by hand\r\n"
    ";@EventHandler\r\n"
    ";@ press(#1) map(#3)\r\n"
    "(200,100)\r\n"
    "[0\r\n"
    "%DOLL.KCF\r\n"
    "%ALT.KCF\r\n"
    "#1.10 SHIRT.CEL *1 :0 1 ;top\r\n"
    "#0 body.cel\r\n"
    "; the sleeves, an object of their own\r\n"
    "#2 SLEEVE.CEL :1\r\n"
    "#3 HAT.CEL *1\r\n"
    "$0 10,10 20,20 * 40,40\r\n"
    "$1 1,1 2,2 3,3 4,4\r\n"
    ";@ after the sets\r\n";

TEST(ConfigurationFileTest, AddsTheCelsItLacksAsNewObjectsWhereDrawn) {
  ConfigurationFile file = ReadOrFail(kContinued);
  std::vector<Name> left;
  EXPECT_EQ(AddLackingCels(file, Arranged(kDollSheet), left), 1u);
  EXPECT_TRUE(left.empty());
  const std::string set0 = "$0 10,10 20,20 * 40,40 61,40\r\n";
  // The skirt above the first cel; the sets written anew, and the eight the
  // file lacks after its last.
  std::string expected(kContinued);
  expected.insert(expected.find("#1.10 SHIRT"), "#4 SKIRT.CEL\r\n");
  const size_t sets = expected.find("$0 10,10"), after = expected.find(";@ after");
  expected.replace(sets, after - sets, set0 + "$1 1,1 2,2 3,3 4,4 61,40\r\n" + Repeat(set0, 8));
  const std::string written = WriteConfigurationFile(file);
  EXPECT_EQ(written, expected);
  // The cel the sheet lacks is still named, by its line.
  const std::vector<ConfigurationError> missing = CelsNotThere(file, [](const Name& name) {
    return name.bytes != "HAT.CEL";
  });
  EXPECT_EQ(missing, (std::vector<ConfigurationError>{{Reason::kCelNotThere, 13}}));
  // What was written reads back the same, and nothing more is added to it.
  ConfigurationFile again = ReadOrFail(written);
  EXPECT_EQ(AddLackingCels(again, Arranged(kDollSheet), left), 0u);
  EXPECT_EQ(WriteConfigurationFile(again), written);
  // The new object moves like the others.
  ASSERT_TRUE(MoveObject(again, 1, 4, {5, 6}));
  EXPECT_EQ(PositionsOn(again, 1)[4], (Position{5, 6}));
}

TEST(ConfigurationFileTest, AddsAPairAsTheStarterMakesItAndAPartnerAlone) {
  // A and B one object (both flagged), C and D two.
  const std::vector<FrameReport> sheet = {
      Frame(4, 5, Cel("A.CEL", 5, 7, 1, 2, true), Cel("B.CEL", 17, 6, 3, 1, true), 10),
      Frame(30, 0, Cel("C.CEL", 31, 3), Cel("D.CEL", 52, 4), 20),
  };
  const std::string all = " 4,5 31,3 32,4";
  struct Case {
    std::string text;
    std::string written;
    std::vector<std::string> left;
  };
  for (const Case& c : std::vector<Case>{
           {"", "#2 D.CEL\r\n#1 C.CEL\r\n#0 B.CEL\r\n#0 A.CEL\r\n" + Repeat("$0" + all + "\r\n", kSets), {}},
           // Without `$` lines, the cels go at the end, and every set places the
           // file's own object nowhere.
           {"; none\n#0 A.CEL",
            "; none\n#3 D.CEL\n#2 C.CEL\n#1 B.CEL\n#0 A.CEL\n" + Repeat("$0 * 4,5 31,3 32,4\n", kSets), {}},
           // No `#` line: above the first `$` line, in its palette group.
           {"; none\n$3\n", "; none\n#2 D.CEL\n#1 C.CEL\n#0 B.CEL\n#0 A.CEL\n$3" + all + "\n" +
                                Repeat("$3" + all + "\n", 9), {}},
           // The file lists A in lower case and D: B stands alone.
           {"#0 a.cel\n#1 D.CEL\n$0 1,1 2,2\n",
            "#3 C.CEL\n#2 B.CEL\n#0 a.cel\n#1 D.CEL\n$0 1,1 2,2 4,5 31,3\n" + Repeat("$0 1,1 2,2 4,5 31,3\n", 9), {}},
           // Every cel listed: nothing added.
           {"#0 A.CEL\n#0 B.CEL\n#1 C.CEL\n#2 D.CEL\n", "#0 A.CEL\n#0 B.CEL\n#1 C.CEL\n#2 D.CEL\n" +
                                                            Repeat("$0 * * *\n", kSets), {}},
           // No object number is left for them.
           {"#65535 A.CEL\n", "", {"B.CEL", "C.CEL", "D.CEL"}},
       }) {
    SCOPED_TRACE(c.text);
    ConfigurationFile file = ReadOrFail(c.text);
    std::vector<Name> left;
    AddLackingCels(file, Arranged(sheet), left);
    std::vector<std::string> names;
    for (const Name& name : left) names.push_back(name.bytes);
    EXPECT_EQ(names, c.left);
    if (!c.left.empty()) continue;
    const std::string written = WriteConfigurationFile(file);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(WriteConfigurationFile(ReadOrFail(written)), written);
  }
}

// ------------------------------------------------------------ bad input

TEST(ConfigurationFileTest, NamesTheLineAndTheReasonOfWhatItCannotRead) {
  const std::string two = "#0 A.CEL\n#1 B.CEL\n";
  struct Case {
    std::string text;
    ConfigurationError error;
  };
  for (const Case& c : std::vector<Case>{
           {std::string("; a\n#0 A.CEL\0\n", 13), {Reason::kNotText, 2}},
           {"BM6\x01\x00\x00\x00\x00", {Reason::kNotText, 1}},
           {"; a\r\n\x1b[31m\r\n", {Reason::kNotText, 2}},
           {"; a\n;" + std::string(100 * 1024, 'x') + "\n", {Reason::kLineTooLong, 2}},
           {";" + std::string(255, 'x'), {Reason::kLineTooLong, 1}},
           {"#", {Reason::kBadCel, 1}},
           {"#A A.CEL", {Reason::kBadCel, 1}},
           {"#0", {Reason::kBadCel, 1}},
           {"#0 ", {Reason::kBadCel, 1}},
           {"#0A.CEL", {Reason::kBadCel, 1}},
           {"#0 ;A.CEL", {Reason::kBadCel, 1}},
           {"#65536 A.CEL", {Reason::kTooManyObjects, 1}},
           {"#99999999999999999999999999 A.CEL", {Reason::kTooManyObjects, 1}},
           {two + "$0 1,2\n", {Reason::kTooFewPositions, 3}},
           {two + "$0 1,2 3,4\n$0 1,2\n", {Reason::kTooFewPositions, 4}},
           {"$0 1,2\n" + two, {Reason::kTooFewPositions, 1}},
           {two + "$0 1,2 3,4 5,6\n", {Reason::kTooManyPositions, 3}},
           {two + "$0 1,2\n 3,4\n *\n", {Reason::kTooManyPositions, 3}},
           {"$0 *\n", {Reason::kTooManyPositions, 1}},
           {two + "$0 -1,2 3,4\n", {Reason::kNegativePosition, 3}},
           {two + "$0 1,2\n 3,-4\n", {Reason::kNegativePosition, 4}},
           {two + "$0 32768,2 3,4\n", {Reason::kHugePosition, 3}},
           {two + "$0 1,2 3,99999999999999999999999\n", {Reason::kHugePosition, 3}},
           {two + "$0 1,2 3\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 3,\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 ,3\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 3,4,5\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 3;4\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 3,4 ;set 0\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 x,y\n", {Reason::kBadPositions, 3}},
           {two + "$0 1,2 -,4\n", {Reason::kBadPositions, 3}},
           {two + "$\n", {Reason::kBadPositions, 3}},
           {two + "$a 1,2 3,4\n", {Reason::kBadPositions, 3}},
           {two + "$01,2 3,4\n", {Reason::kBadPositions, 3}},
       }) {
    SCOPED_TRACE(c.text.substr(0, 80));
    ConfigurationFile file;
    EXPECT_EQ(ReadConfigurationFile(c.text, file), c.error) << "read line " << ReadConfigurationFile(c.text, file).line;
  }
}

TEST(ConfigurationFileTest, AcceptsTheLargestItReads) {
  for (const std::string& text : std::vector<std::string>{
           ";" + std::string(254, 'x') + "\r\n",
           "#65535 A.CEL\r\n",
           "#0 A.CEL\r\n$0 32767,32767\r\n",
           "#0 A.CEL\r\n$0 0,0\r\n",
       }) {
    SCOPED_TRACE(text.substr(0, 80));
    ReadOrFail(text);
  }
}

TEST(ConfigurationFileTest, ReadsThePlayfieldWhenItIsOne) {
  for (const auto& [line, playfield] : std::vector<std::pair<std::string, std::optional<Position>>>{
           {"(640,480)", Position{640, 480}},
           {"(32767,1)", Position{32767, 1}},
           {"(32768,480)", std::nullopt},
           {"(640,99999999999999999999)", std::nullopt},
           {"(640 480)", std::nullopt},
           {"(640,480", std::nullopt},
           {"(,480)", std::nullopt},
       }) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ReadOrFail(line + "\r\n(10,10)\r\n").playfield, playfield);
  }
}

TEST(ConfigurationFileTest, ReadsTheSetsACelShowsOn) {
  for (const auto& [line, sets] : std::vector<std::pair<std::string, uint16_t>>{
           {"#0 A.CEL", kAllSets},
           {"#0 A.CEL :0 2", 0b101},
           {"#0.50 A.CEL *1 :9\t3 ;:1", 0b1000001000},
           {"#0 A.CEL :2 ; on 2", 0b100},
           {"#0 A.CEL ;:2", kAllSets},                  // a comment's
           {"#0 A.CEL :0 12 3", 0b1001},                // a number of two digits passed over
           {"#0 A.CEL :012", kAllSets},                 // set 12 to some viewers, 0, 1 and 2 to others
           {"#0 A.CEL :", kAllSets},                    // no set to some viewers
           {"#0 A.CEL :0 1 2 3 4 5 6 7 8 9", kAllSets},
       }) {
    SCOPED_TRACE(line);
    const ConfigurationFile file = ReadOrFail(line + "\r\n$0 1,2\r\n");
    ASSERT_EQ(file.cels.size(), 1u);
    EXPECT_EQ(file.cels.front().sets, sets);
    EXPECT_EQ(file.cels.front().CelName.bytes, "A.CEL");
    EXPECT_EQ(WriteConfigurationFile(file).substr(0, line.size() + 2), line + "\r\n");
  }
}

TEST(ConfigurationFileTest, NamesTheLinesOfCelsThatAreNotThere) {
  const ConfigurationFile file = ReadOrFail(kByHand);
  const std::vector<ConfigurationError> missing =
      CelsNotThere(file, [](const Name& name) { return name.bytes != "BRIM.CEL" && name.bytes != "HAT.CEL"; });
  EXPECT_EQ(missing, (std::vector<ConfigurationError>{{Reason::kCelNotThere, 9}, {Reason::kCelNotThere, 12}}));
  EXPECT_EQ(WriteConfigurationFile(file), ByHandWritten());
}

}  // namespace
}  // namespace kisscut::test
