// The starter configuration (--cnf): the example set's as a fixture, every
// cel placed where it lay on the sheet, its name, a configuration already
// there left alone, and none without the option.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "cnf/cnf.h"
#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;
using sheetart::Grid;

// A configuration as read back: every line must end in CR LF and stay
// below 256 bytes.
struct ReadConfiguration {
  std::string playfield;
  std::string border;
  std::string palette;
  std::vector<std::pair<int, std::string>> cels;  // object and name, in the order listed
  std::vector<std::pair<int, int>> positions;    // in object order
};

ReadConfiguration Read(const std::string& text) {
  ReadConfiguration read;
  EXPECT_TRUE(text.ends_with("\r\n"));
  std::string positions;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    EXPECT_LT(line.size() + 2, 256u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (line.starts_with(";")) {
      EXPECT_EQ(line.find('%'), std::string::npos) << "a % in a comment is read as a setting";
    } else if (line.starts_with("(")) {
      read.playfield = line;
    } else if (line.starts_with("[")) {
      read.border = line;
    } else if (line.starts_with("%")) {
      read.palette = line.substr(1);
    } else if (line.starts_with("#")) {
      const size_t space = line.find(' ');
      read.cels.emplace_back(std::stoi(line.substr(1, space - 1)), line.substr(space + 1));
    } else if (line.starts_with("$0 ") || line.starts_with(" ")) {
      positions += line.substr(line.starts_with("$0") ? 2 : 0);
    } else {
      ADD_FAILURE() << "a line no viewer reads alike: " << line;
    }
  }
  std::istringstream in(positions);
  for (std::string position; in >> position;) {
    const size_t comma = position.find(',');
    read.positions.emplace_back(std::stoi(position.substr(0, comma)), std::stoi(position.substr(comma + 1)));
  }
  return read;
}

// ------------------------------------------------------------ the example set

const fs::path kExample = fs::path(KISSCUT_EXAMPLES) / "doll";
const fs::path kFixtures = fs::path(KISSCUT_TEST_DATA) / "cnf";

TEST(ConfigurationTest, ExampleSetsConfigurationIsTheFixture) {
  for (const auto& [options, fixture] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--cnf", "SET.TXT"}, "SET.CNF"}, {{"SET.TXT", "-O-", "--cnf"}, "SET-fixed-boxes.CNF"}}) {
    SCOPED_TRACE(fixture);
    TempDir dir;
    fs::copy(kExample, dir.path());
    const RunResult result = RunKisscut(dir.path(), options);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(32278, 256, 240, 130) + "- 006 -++++++\n");
    EXPECT_EQ(ReadFile(dir / "SET.CNF"), ReadFile(kFixtures / fixture));
  }
}

TEST(ConfigurationTest, NoConfigurationWithoutTheOption) {
  TempDir dir;
  fs::copy(kExample, dir.path());
  EXPECT_EQ(RunKisscut(dir.path(), {"SET.TXT"}).status, 0);
  EXPECT_FALSE(fs::exists(dir / "SET.CNF"));
}

TEST(ConfigurationTest, ConfigurationAlreadyThereIsLeftByteForByte) {
  for (const char* there : {"SET.CNF", "set.cnf"}) {
    SCOPED_TRACE(there);
    TempDir dir;
    fs::copy(kExample, dir.path());
    WriteFile(dir / there, "(100,100)\r\n");
    const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "--cnf"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.err.ends_with("- 006 -++++++\n" + ConfigurationKeptText("SET.CNF"))) << result.err;
    EXPECT_EQ(ReadFile(dir / there), "(100,100)\r\n");
    EXPECT_EQ(Files(dir.path()).size(), 11u) << "the example set, its cels and palette, and the file there";
  }
}

// ------------------------------------------------------------ where the cels go

struct PlacementCase {
  std::string name;
  std::string art;
  std::string list;
  std::vector<std::string> options;
  std::vector<std::string> listed;  // the cels listed, in the order cut
  char marker = 0;                  // a partner's marker colour: its spots hold pixels moved from the first frame
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Each cel listed lies where its object's position and its own offsets say,
// and its drawing is what the sheet holds there.
TEST_P(PlacementTest, EveryCelLiesWhereItWasCut) {
  const PlacementCase& c = GetParam();
  const Grid sheet = sheetart::Parse(c.art);
  MemoryHost host;
  host.files = {{"SHEET.BMP", sheetart::MakeBmp(sheet)}, {"SET.TXT", c.list}};
  std::vector<std::string> args{"SET.TXT", "SHEET.BMP", "--cnf"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  ASSERT_EQ(RunInMemory(host, args), 0) << host.error.bytes;
  const ReadConfiguration read = Read(host.files.at("SET.CNF"));
  EXPECT_EQ(read.playfield, "(" + std::to_string(sheet.front().size()) + "," + std::to_string(sheet.size()) + ")");
  EXPECT_EQ(read.border, "[0");
  EXPECT_EQ(read.palette, "Kiss.Kcf");
  ASSERT_EQ(read.cels.size(), c.listed.size());
  ASSERT_EQ(read.positions.size(), c.listed.size());
  for (size_t i = 0; i < read.cels.size(); ++i) {
    // The cels cut last come first: they are drawn on top.
    const auto& [object, name] = read.cels[i];
    EXPECT_EQ(object, static_cast<int>(read.cels.size() - 1 - i));
    EXPECT_EQ(name, c.listed[static_cast<size_t>(object)]);
    SCOPED_TRACE(name);
    const Cel cel = ParseCel(host.files.at(name));
    const int x0 = read.positions[static_cast<size_t>(object)].first + cel.xOffset;
    const int y0 = read.positions[static_cast<size_t>(object)].second + cel.yOffset;
    for (int y = 0; y < cel.height; ++y) {
      for (int x = 0; x < cel.width; ++x) {
        const uint8_t index = cel.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const uint8_t drawn = sheet[static_cast<size_t>(y0 + y)][static_cast<size_t>(x0 + x)];
        if (index != 0) {
          EXPECT_TRUE(drawn == index || (c.marker != 0 && drawn == sheetart::IndexOf(c.marker)))
              << "pixel " << x << "," << y << " lies at " << x0 + x << "," << y0 + y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PlacementTest,
    ::testing::Values(
        PlacementCase{"UnflaggedFrames", std::string(sheetart::kTwoFrames), "A\nB\n", {}, {"A.Cel", "B.Cel"}},
        PlacementCase{"FlaggedFrameWithOffsets", std::string(sheetart::kFlaggedFrame), "A\n", {}, {"A.Cel"}},
        PlacementCase{"FlaggedFrameAsItsFixedBox", std::string(sheetart::kFlaggedFrame), "A\n", {"-O-"}, {"A.Cel"}},
        PlacementCase{"PairAndItsPartner", std::string(sheetart::kPair), "A\n", {}, {"A.Cel", "A_.Cel"}, 'm'},
        // A flagged pair: the partner's offsets count from its own corner.
        PlacementCase{"FlaggedPair", R"(
...................
.#######..#######..
.#m3...#..#m3...#..
.#.abc.#..#..m..#..
.#.abc.#..#..m..#..
.#.....#..#.....#..
.#.....#..#.....#..
.#######..#######..
...................
)",
                      "A\n", {}, {"A.Cel", "A_.Cel"}, 'm'},
        // An empty frame's cel shows nothing: it is not listed, and takes no object.
        PlacementCase{"EmptyFrameBetweenTwo", R"(
.........................
.#######.#######.#######.
.#.....#.#.....#.#.....#.
.#..a..#.#.....#.#...c.#.
.#.....#.#.....#.#.....#.
.#.....#.#.....#.#.....#.
.#.....#.#.....#.#.....#.
.#######.#######.#######.
.........................
)",
                      "A\nEMPTY\nC\n", {}, {"A.Cel", "C.Cel"}}),
    [](const auto& info) { return info.param.name; });

TEST(ConfigurationTest, ManyPositionsGoOnOnLinesBeginningWithASpace) {
  // 60 one-pixel cels across the sheet.
  Grid sheet = sheetart::Blank(2 + 7 * 60, 8);
  std::string list;
  for (int i = 0; i < 60; ++i) {
    sheetart::Outline(sheet, 1 + 7 * i, 1, 6 + 7 * i, 6, 1);
    sheetart::At(sheet, 4 + 7 * i, 3) = 2;
  }
  MemoryHost host;
  host.files = {{"SHEET.BMP", sheetart::MakeBmp(sheet)}, {"SET.TXT", ""}};
  ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}), 0);
  const std::string& text = host.files.at("SET.CNF");
  const ReadConfiguration read = Read(text);
  ASSERT_EQ(read.positions.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(read.positions[static_cast<size_t>(i)], std::pair(4 + 7 * i, 3));
  EXPECT_NE(text.find("\r\n "), std::string::npos) << "the positions go on on a second line";
}

// ------------------------------------------------------------ names

TEST(ConfigurationTest, NamedLikeTheListWithItsExtensionReplaced) {
  for (const auto& [list, configuration] : std::vector<std::pair<std::string, std::string>>{
           {"SET.TXT", "SET.CNF"},
           {"set.txt", "set.cnf"},
           {"Set.Txt", "Set.CNF"},
           {"SET", "SET.CNF"},
           {"set", "set.cnf"},
           {"doll\\set.lst", "set.cnf"},
           {"C:doll/SET.TXT", "SET.CNF"},
           {"  SET.TXT ", "SET.CNF"},
           {"SET.1", "SET.CNF"},
           {"set.1", "set.cnf"}}) {
    EXPECT_EQ(ConfigurationName(Name{list}).bytes, configuration) << list;
  }
}

TEST(ConfigurationTest, NamesViewersMayNotFindAreKeptAndSaidOnce) {
  MemoryHost host;
  host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", "%ドール\nLONGERNAME\nB\n"}};
  ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}, kEn), 0);
  const ReadConfiguration read = Read(host.files.at("SET.CNF"));
  EXPECT_EQ(read.palette, "ドール.Kcf");
  EXPECT_EQ(read.cels, (std::vector<std::pair<int, std::string>>{{1, "B.Cel"}, {0, "LONGERNAME.Cel"}}));
  EXPECT_TRUE(host.error.bytes.ends_with(ViewersMayNotFindText("ドール.Kcf", kEn) +
                                         ViewersMayNotFindText("LONGERNAME.Cel", kEn)))
      << host.error.bytes;
}

TEST(ConfigurationTest, LeftOutWhenThePaletteCannotBeWritten) {
  MemoryHost host;
  host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", "%NODIR\\PAL\n"}};
  EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}), 10);
  EXPECT_TRUE(host.error.bytes.ends_with(CannotWritePaletteText("NODIR\\PAL.Kcf") + ConfigurationLeftOutText("SET.CNF")))
      << host.error.bytes;
  EXPECT_FALSE(host.files.contains("SET.CNF"));
}

// ------------------------------------------------------------ names as they were written

// What a run on the two-frame sheet (its cels at 4,3 and 13,3) does with a
// list, end to end.
struct Outcome {
  int status = 0;
  std::set<std::string> written;  // every file written, by its name on disk
  std::string configuration;      // its bytes after the comment line; none written when empty
  std::function<std::string(Language)> scan = [](Language) { return ""; };  // messages during the scan
  std::function<std::string(Language)> after = [](Language) { return ""; };  // and after it
};

struct WrittenNameCase {
  std::string name;
  std::string list;  // SET.TXT, unless `listName` says otherwise
  Outcome outcome;
  std::optional<Outcome> onWindows = {};  // where a Windows host writes another set of files
  std::string listName = "SET.TXT";
};

class WrittenNameTest : public ::testing::TestWithParam<std::tuple<WrittenNameCase, Language>> {};

// A configuration's lines after its comment: the playfield, the border, the
// palette `palette`, then `cels` (name and position, in object order).
std::string Lines(std::string_view palette, const std::vector<std::pair<std::string, std::string>>& cels) {
  std::string text = "(17,9)\r\n[0\r\n%" + std::string(palette) + "\r\n";
  for (size_t object = cels.size(); object-- > 0;) text += "#" + std::to_string(object) + " " + cels[object].first + "\r\n";
  text += "$0";
  for (const auto& cel : cels) text += " " + cel.second;
  return text + "\r\n";
}

// Every cel and palette line names the file as it was written, and a name
// that cannot stand there leaves its cel, or the palette the whole
// configuration, out, with a line that says why.
TEST_P(WrittenNameTest, ConfigurationNamesEveryFileAsItWasWritten) {
  const auto& [c, language] = GetParam();
  const Outcome& expected = TestedBuild() == Build::kWindows && c.onWindows ? *c.onWindows : c.outcome;
  TempDir dir;
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / c.listName, c.list);
  const RunResult result =
      RunKisscut(dir.path(), {c.listName, "SHEET.BMP", "--cnf"}, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
  EXPECT_EQ(result.status, expected.status);
  EXPECT_EQ(result.err, Banner(language) + MakeLine("SHEET.BMP", c.listName, language) +
                            Stats(static_cast<long>(sheet.size()), 256, 17, 9) +
                            Progress(9).Say(expected.scan(language)).End() + expected.after(language));
  std::map<std::string, std::string> files = Files(dir.path());
  EXPECT_EQ(files.at("SHEET.BMP"), sheet);
  EXPECT_EQ(files.at(c.listName), c.list);
  files.erase("SHEET.BMP");
  files.erase(c.listName);
  std::set<std::string> written;
  for (const auto& [name, bytes] : files) written.insert(name);
  EXPECT_EQ(written, expected.written);
  const std::string configuration = ConfigurationName(Name{c.listName}).bytes;
  if (expected.configuration.empty()) {
    EXPECT_FALSE(files.contains(configuration) && files.at(configuration).starts_with(";"));
  } else {
    EXPECT_EQ(files.at(configuration),
              "; kisscut wrote this from SHEET.BMP and " + c.listName + "\r\n" + expected.configuration);
  }
}

const std::string kSjisLeadByte = "\x81";
const std::string kLongName = std::string(76, 'A') + ".C" + kSjisLeadByte;

// The outcomes of a list that names the first cel `first` and the second
// B: the first written under its name and left out of the configuration,
// or not written at all (as a Windows host refuses the name).
Outcome FirstLeftOut(const std::string& first) {
  return {12, {first, "B.Cel", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"B.Cel", "13,3"}}),
          [](Language) { return ""; }, [first](Language l) { return CelLeftOutOfConfigurationText(first, l); }};
}
Outcome FirstNotWritten(const std::string& first) {
  return {12, {"B.Cel", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"B.Cel", "13,3"}}),
          [first](Language l) { return CannotWriteText(first, l); }};
}
// No configuration, for the reason `said` gives, after a run that wrote `written`.
Outcome NoConfiguration(int status, std::set<std::string> written, std::function<std::string(Language)> said) {
  return {status, std::move(written), "", [](Language) { return ""; }, std::move(said)};
}

INSTANTIATE_TEST_SUITE_P(
    Names, WrittenNameTest,
    ::testing::Combine(
        ::testing::Values(
            WrittenNameCase{"PlainNames", "A\nB\n",
                            {0, {"A.Cel", "B.Cel", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"A.Cel", "4,3"}, {"B.Cel", "13,3"}})}},
            // A host drops the trailing dots and spaces of a name: so does the configuration.
            WrittenNameCase{"TrailingDots", "DOTS.CEL..\nB. .\n",
                            {0, {"DOTS.CEL", "B", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"DOTS.CEL", "4,3"}, {"B", "13,3"}})}},
            WrittenNameCase{"PaletteWithTrailingDots", "%PAL.KCF..\nA\nB\n",
                            {0, {"A.Cel", "B.Cel", "PAL.KCF", "SET.CNF"}, Lines("PAL.KCF", {{"A.Cel", "4,3"}, {"B.Cel", "13,3"}})}},
            // POSIX writes a name with a drive in the set without it; Windows,
            // there on another drive, not at all.
            WrittenNameCase{"Drive", "a:x\nB\n",
                            {0, {"x.Cel", "B.Cel", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"x.Cel", "4,3"}, {"B.Cel", "13,3"}})},
                            FirstNotWritten("a:x.Cel")},
            // A blank ends the name; `*1` would be a palette and `:0` the sets.
            WrittenNameCase{"BlankStarAndColon", "BODY.CEL *1 :0\nB\n", FirstLeftOut("BODY.CEL *1 :0"),
                            FirstNotWritten("BODY.CEL *1 :0")},
            WrittenNameCase{"Star", "A*1.CEL\nB\n", FirstLeftOut("A*1.CEL"), FirstNotWritten("A*1.CEL")},
            WrittenNameCase{"Colon", "AB:0.CEL\nB\n", FirstLeftOut("AB:0.CEL"), FirstNotWritten("AB:0.CEL")},
            WrittenNameCase{"Blank", "MY A.CEL\nB\n", FirstLeftOut("MY A.CEL")},
            // `;` begins a comment.
            WrittenNameCase{"Semicolon", "A;B.CEL\nB\n", FirstLeftOut("A;B.CEL")},
            WrittenNameCase{"ControlCharacter", "A\tB.CEL\nB\n", FirstLeftOut("A\tB.CEL"),
                            FirstNotWritten("A\tB.CEL")},
            // A Shift-JIS lead byte takes the line feed after it into the name.
            WrittenNameCase{"LeadByteBeforeTheLineFeedOfACel", "A" + kSjisLeadByte + "\nB\n",
                            FirstLeftOut("A\x81\n.Cel"), FirstNotWritten("A\x81\n.Cel")},
            // The palette's name cannot stand: no configuration.
            WrittenNameCase{"LeadByteBeforeTheLineFeedOfThePalette", "%P" + kSjisLeadByte + "\nA\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "P\x81\n.Kcf"},
                                            [](Language l) { return PaletteNameCannotStandText("SET.CNF", "P\x81\n.Kcf", l); }),
                            NoConfiguration(10, {"A.Cel", "B.Cel"},
                                            [](Language l) {
                                              return CannotWritePaletteText("P\x81\n.Kcf", l) +
                                                     ConfigurationLeftOutText("SET.CNF", l);
                                            })},
            WrittenNameCase{"BlankInThePalette", "%MY PAL\nA\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "MY PAL.Kcf"},
                                            [](Language l) { return PaletteNameCannotStandText("SET.CNF", "MY PAL.Kcf", l); })},
            // A line is read 79 bytes at a time: this one's first 79 end in a
            // lead byte, and its rest is the next line. In the configuration the
            // line's end would be the character's second byte.
            WrittenNameCase{"HalfACharacterAtTheEnd", kLongName + "B\n", FirstLeftOut(kLongName),
                            FirstNotWritten(kLongName)},
            // A cel or the palette the run wrote under the configuration's name,
            // in any case, is no configuration that was there.
            WrittenNameCase{"CelNamedLikeTheConfiguration", "set.cnf\nB\n",
                            NoConfiguration(12, {"set.cnf", "B.Cel", "Kiss.Kcf"},
                                            [](Language l) { return ConfigurationNameWrittenText("SET.CNF", l); })},
            WrittenNameCase{"PaletteNamedLikeTheConfiguration", "%SET.CNF\nA\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "SET.CNF"},
                                            [](Language l) { return ConfigurationNameWrittenText("SET.CNF", l); })},
            WrittenNameCase{"ListNamedLikeTheConfiguration", "A\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "Kiss.Kcf"},
                                            [](Language l) { return ConfigurationNameAnInputText("SET.CNF", l); }),
                            std::nullopt, "SET.CNF"}),
        ::testing::Values(kJa, kEn)),
    [](const auto& info) {
      return std::get<0>(info.param).name + (std::get<1>(info.param) == kJa ? "_Japanese" : "_English");
    });

// The host in memory (the web page's) tells a file the run read or wrote
// from a configuration that was there, as the native hosts do.
TEST(ConfigurationTest, InMemoryAFileOfTheRunIsNoConfigurationThere) {
  for (const auto& [list, text] : std::vector<std::pair<std::string, std::string>>{
           {"SET.TXT", "set.cnf\nB\n"}, {"SET.TXT", "%SET.CNF\nA\nB\n"}, {"SET.CNF", "A\nB\n"}}) {
    SCOPED_TRACE(list + ": " + text);
    MemoryHost host;
    host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {list, text}};
    EXPECT_EQ(RunInMemory(host, {list, "SHEET.BMP", "--cnf"}, kEn), 12);
    EXPECT_TRUE(host.error.bytes.ends_with(list == "SET.CNF" ? ConfigurationNameAnInputText("SET.CNF", kEn)
                                                              : ConfigurationNameWrittenText("SET.CNF", kEn)))
        << host.error.bytes;
  }
}

// A list named with the longest file name gives a configuration named as
// long, written by way of a temporary name that is not longer.
TEST(ConfigurationTest, ListWithTheLongestNameGetsItsConfiguration) {
  const std::string stem(251, 'L');
  TempDir dir;
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / (stem + ".TXT"), "A\nB\n");
  const RunResult result = RunKisscut(dir.path(), {stem + ".TXT", "SHEET.BMP", "--cnf"}, {.locale = "en_US.UTF-8"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, Banner(kEn) + MakeLine("SHEET.BMP", stem + ".TXT", kEn) +
                            Stats(static_cast<long>(sheet.size()), 256, 17, 9) + Progress(9).End());
  std::map<std::string, std::string> files = Files(dir.path());
  EXPECT_EQ(files.size(), 6u) << "the sheet, the list, two cels, the palette and the configuration: no temporary file";
  EXPECT_EQ(files[stem + ".CNF"], "; kisscut wrote this from SHEET.BMP and " + stem.substr(0, 90) + "\r\n" +
                                      Lines("Kiss.Kcf", {{"A.Cel", "4,3"}, {"B.Cel", "13,3"}}));
}

TEST(ConfigurationTest, OptionMayStandAnywhereAndOthersKeepTheirRules) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--cnf", "SET.TXT", "SHEET.BMP"},
                                               {"SET.TXT", "--cnf", "SHEET.BMP"},
                                               {"SET.TXT", "SHEET.BMP", "--cnf", "--cnf"}}) {
    MemoryHost host;
    host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", ""}};
    EXPECT_EQ(RunInMemory(host, args), 0);
    EXPECT_TRUE(host.files.contains("SET.CNF"));
  }
  MemoryHost host;
  EXPECT_EQ(RunInMemory(host, {"--cnfx", "SET.TXT"}), 1);
  EXPECT_EQ(host.error.bytes, Banner() + InvalidOptionText("--cnfx"));
}

}  // namespace
}  // namespace kisscut::test
