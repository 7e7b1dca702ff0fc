// The starter configuration (--cnf): the example set's as a fixture, every
// cel placed where it lay on the sheet, its name, a configuration already
// there left alone, and none without the option.
#include <gtest/gtest.h>

#include <sstream>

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
           {"set.1", "set.cnf"},
           // The second bytes of ツ (0x83 0x63) and イ (0x83 0x43) are no
           // letters: ツ has none, and .イ is an extension without one.
           {Sjis("ツ"), Sjis("ツ") + ".CNF"},
           {"set." + Sjis("イ"), "set.cnf"}}) {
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
