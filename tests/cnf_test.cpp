// The starter configuration (--cnf): the example set's as a fixture, every
// figure placed as it was drawn on the sheet (a partner over the first
// frame, a flagged pair one object), the sets and a sheet drawn in
// registration, its name and bytes, a configuration already there left
// alone, and none without the option or without a cel to place.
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
// below 256 bytes, the comment line in printable ASCII without `%`.
struct ReadConfiguration {
  std::string comment;
  std::string playfield;
  std::string border;
  std::string palette;
  std::vector<std::pair<int, std::string>> cels;  // object and name, in the order listed
  std::vector<std::vector<std::pair<int, int>>> sets;  // each set's positions, in object order
};

ReadConfiguration Read(const std::string& text) {
  ReadConfiguration read;
  EXPECT_TRUE(text.ends_with("\r\n"));
  std::vector<std::string> positions;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    EXPECT_LT(line.size() + 2, 256u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (line.starts_with(";")) {
      read.comment = line;
      EXPECT_EQ(line.find('%'), std::string::npos) << "a % in a comment is read as a setting";
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c < 0x7F; })) << line;
    } else if (line.starts_with("(")) {
      read.playfield = line;
    } else if (line.starts_with("[")) {
      read.border = line;
    } else if (line.starts_with("%")) {
      read.palette = line.substr(1);
    } else if (line.starts_with("#")) {
      const size_t space = line.find(' ');
      read.cels.emplace_back(std::stoi(line.substr(1, space - 1)), line.substr(space + 1));
    } else if (line.starts_with("$0 ")) {
      positions.push_back(line.substr(2));
    } else if (line.starts_with(" ") && !positions.empty()) {
      positions.back() += line;
    } else {
      ADD_FAILURE() << "a line no viewer reads alike: " << line;
    }
  }
  for (const std::string& set : positions) {
    std::istringstream in(set);
    read.sets.emplace_back();
    for (std::string position; in >> position;) {
      const size_t comma = position.find(',');
      read.sets.back().emplace_back(std::stoi(position.substr(0, comma)), std::stoi(position.substr(comma + 1)));
    }
  }
  EXPECT_EQ(read.sets.size(), 10u) << "a $ line for every set";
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
    EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(32278, 256, 240, 130) + "- 006 -++++++\n");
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
  // The one it would write, listing every cel, in the case of its names
  // or in another.
  std::string other = ReadFile(kFixtures / "SET.CNF");
  other.replace(other.find("BODY.Cel"), 8, "body.cel");
  for (const auto& [there, text] : std::vector<std::pair<std::string, std::string>>{
           {"SET.CNF", ReadFile(kFixtures / "SET.CNF")}, {"set.cnf", other}}) {
    SCOPED_TRACE(there);
    TempDir dir;
    fs::copy(kExample, dir.path());
    WriteFile(dir / there, text);
    const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "--cnf"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.design.ends_with("- 006 -++++++\n" + ConfigurationKeptText("SET.CNF"))) << result.design;
    EXPECT_EQ(ReadFile(dir / there), text);
    EXPECT_EQ(Files(dir.path()).size(), 11u) << "the example set, its cels and palette, and the file there";
  }
}

// A configuration there already that differs from the run: the cels it
// lacks and those it names that the run did not write, each on a line, in
// both languages; or one that is no configuration. Nothing else changes.
TEST(ConfigurationTest, ConfigurationAlreadyThereIsComparedWithTheRun) {
  std::string older = ReadFile(kFixtures / "SET.CNF");  // before the hat, with a cape since taken off the sheet
  older.replace(older.find("HAT.Cel"), 7, "CAPE.CEL");
  struct Case {
    const char* name;
    std::string text;
    std::string japanese;
    std::string english;
  };
  for (const Case& c : std::vector<Case>{
           {"LacksACelAndNamesOneNotWritten", older,
            "設定ファイル SET.CNF には、この実行で書いたセル HAT.Cel がありません。手で書き足してください\n"
            "設定ファイル SET.CNF にあるセル CAPE.CEL は、この実行では書いていません\n",
            "The configuration SET.CNF does not list the cel HAT.Cel, which this run wrote: add it by hand.\n"
            "The configuration SET.CNF lists the cel CAPE.CEL, which this run did not write.\n"},
           {"NoConfiguration", std::string("PK\x03\x04\0\0", 6),
            "設定ファイル SET.CNF は設定ファイルとして読めないので、セルを比べません\n",
            "The configuration SET.CNF cannot be read as a configuration, so its cels are not compared with this "
            "run's.\n"}}) {
    for (const Language language : {kJa, kEn}) {
      SCOPED_TRACE(std::string(c.name) + (language == kJa ? " in Japanese" : " in English"));
      TempDir dir;
      fs::copy(kExample, dir.path());
      WriteFile(dir / "SET.CNF", c.text);
      const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "--cnf"}, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.design, Banner(language) + MakeLine("SHEET.BMP", "SET.TXT") + Stats(32278, 256, 240, 130) +
                                "- 006 -++++++\n" + ConfigurationKeptText("SET.CNF", language) +
                                (language == kJa ? Sjis(c.japanese) : c.english));
      EXPECT_EQ(ReadFile(dir / "SET.CNF"), c.text);
      EXPECT_EQ(Files(dir.path()).size(), 11u);
    }
  }
}

// ------------------------------------------------------------ where the cels go

// The playfield as a viewer shows `set`: every cel listed at its object's
// position plus its own offsets, the first listed drawn last, on top.
Grid Shown(const MemoryHost& host, const ReadConfiguration& read, size_t set) {
  int width = 0, height = 0;
  std::sscanf(read.playfield.c_str(), "(%d,%d)", &width, &height);
  Grid field = sheetart::Blank(width, height);
  for (auto listed = read.cels.rbegin(); listed != read.cels.rend(); ++listed) {
    const auto& [object, name] = *listed;
    const Cel cel = ParseCel(host.files.at(name));
    const auto [x0, y0] = read.sets.at(set).at(static_cast<size_t>(object));
    for (int y = 0; y < cel.height; ++y) {
      for (int x = 0; x < cel.width; ++x) {
        const uint8_t index = cel.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const int fx = x0 + cel.xOffset + x, fy = y0 + cel.yOffset + y;
        if (index == 0) continue;
        if (fx < 0 || fy < 0 || fx >= width || fy >= height) {
          ADD_FAILURE() << name << " pixel " << x << "," << y << " lies off the playfield";
          continue;
        }
        sheetart::At(field, fx, fy) = index;
      }
    }
  }
  return field;
}

struct PlacementCase {
  std::string name;
  std::string art;
  std::string list;
  std::vector<std::string> options;
  std::vector<std::pair<std::string, int>> listed;  // each cel and its object, in the order cut
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// Each cel lies where it was drawn, a partner's pixels where they were drawn
// in the first frame, so that every figure shows as painted; a pair is one
// object when both its frames are flagged; every set but 0 repeats set 0.
TEST_P(PlacementTest, EveryCelShowsWhereItWasDrawn) {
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
  // The cels cut last come first: they are drawn on top.
  std::vector<std::pair<int, std::string>> listed;
  for (auto cel = c.listed.rbegin(); cel != c.listed.rend(); ++cel) listed.emplace_back(cel->second, cel->first);
  ASSERT_EQ(read.cels, listed);
  ASSERT_EQ(read.sets.size(), 10u);
  const int objects = c.listed.empty() ? 0 : c.listed.back().second + 1;
  for (size_t set = 0; set < read.sets.size(); ++set) {
    EXPECT_EQ(read.sets[set], read.sets[0]) << "set " << set;
    ASSERT_EQ(read.sets[set].size(), static_cast<size_t>(objects));
  }
  for (const auto& [object, name] : read.cels) {
    SCOPED_TRACE(name);
    const Cel cel = ParseCel(host.files.at(name));
    const int x0 = read.sets[0][static_cast<size_t>(object)].first + cel.xOffset;
    const int y0 = read.sets[0][static_cast<size_t>(object)].second + cel.yOffset;
    for (int y = 0; y < cel.height; ++y) {
      for (int x = 0; x < cel.width; ++x) {
        const uint8_t index = cel.pixels[static_cast<size_t>(y)][static_cast<size_t>(x)];
        if (index == 0) continue;
        EXPECT_EQ(sheet.at(static_cast<size_t>(y0 + y)).at(static_cast<size_t>(x0 + x)), index)
            << "pixel " << x << "," << y << " lies at " << x0 + x << "," << y0 + y;
      }
    }
  }
}

// kPair, a frame with its marker and drawing and its partner, whose marker
// spots take the pixels beneath them, with the two frames' flag pixels
// `first` and `partner` ('.' for none).
std::string PairSheet(char first, char partner) {
  std::string art(sheetart::kPair);
  const size_t marker = art.find("#m");
  art[marker + 2] = first;
  art[art.find("#m", marker + 1) + 2] = partner;
  return art;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PlacementTest,
    ::testing::Values(
        PlacementCase{"UnflaggedFrames", std::string(sheetart::kTwoFrames), "A\nB\n", {}, {{"A.Cel", 0}, {"B.Cel", 1}}},
        PlacementCase{"FlaggedFrameWithOffsets", std::string(sheetart::kFlaggedFrame), "A\n", {}, {{"A.Cel", 0}}},
        PlacementCase{"FlaggedFrameAsItsFixedBox", std::string(sheetart::kFlaggedFrame), "A\n", {"-O-"}, {{"A.Cel", 0}}},
        // Trimmed without offsets, the two cels need two positions.
        PlacementCase{"Pair", PairSheet('.', '.'), "A\n", {}, {{"A.Cel", 0}, {"A_.Cel", 1}}},
        // Both carry offsets from their frames' corners, or both are fixed
        // boxes: one position shows both whole.
        PlacementCase{"FlaggedPair", PairSheet('3', '3'), "A\n", {}, {{"A.Cel", 0}, {"A_.Cel", 0}}},
        PlacementCase{"FlaggedPairAsFixedBoxes", PairSheet('3', '3'), "A\n", {"-O-"}, {{"A.Cel", 0}, {"A_.Cel", 0}}},
        PlacementCase{"PairFlaggedFirst", PairSheet('3', '.'), "A\n", {}, {{"A.Cel", 0}, {"A_.Cel", 1}}},
        PlacementCase{"PairFlaggedPartner", PairSheet('.', '3'), "A\n", {}, {{"A.Cel", 0}, {"A_.Cel", 1}}},
        PlacementCase{"PairFlaggedPartnerAsFixedBoxes", PairSheet('.', '3'), "A\n", {"-O-"},
                      {{"A.Cel", 0}, {"A_.Cel", 1}}},
        // A partner that took every pixel: the first cel shows nothing and
        // is left out; the partner still stands over the first frame.
        PlacementCase{"PartnerTookEverything", R"(
...................
.#######..#######..
.#m3...#..#m3...#..
.#..a..#..#..m..#..
.#.....#..#.....#..
.#.....#..#.....#..
.#.....#..#.....#..
.#######..#######..
...................
)",
                      "A\n", {}, {{"A_.Cel", 0}}},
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
                      "A\nEMPTY\nC\n", {}, {{"A.Cel", 0}, {"C.Cel", 1}}}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------ a sheet drawn in registration

// Set 0: the sheet as drawn.
constexpr std::string_view kAsDrawn = R"(
................................................
................................................
................................................
.....b..................hhg................c....
....bbb.......sss...............................
.....b..........................................
....b.b.......k.k...............................
................................................
................................................
................................................
)";

// A picture as its art, one character a colour index.
std::string ArtOf(const Grid& picture) {
  std::string art = "\n";
  for (const auto& row : picture) {
    for (const uint8_t index : row) {
      art += index == 0 ? '.' : index == 1 ? '#' : index < 10 ? static_cast<char>('0' + index)
                              : index < 36 ? static_cast<char>('a' + index - 10) : static_cast<char>('A' + index - 36);
    }
    art += "\n";
  }
  return art;
}

TEST(ConfigurationTest, SheetDrawnInRegistrationOpensDressedOnSet1) {
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-O-"}}) {
    SCOPED_TRACE(options.empty() ? "offsets" : "fixed boxes");
    MemoryHost host;
    host.files = {{"SHEET.BMP", Sheet(sheetart::kInRegistration)}, {"SET.TXT", "BODY\nSHIRT\nHAT\nCHARM\n"}};
    std::vector<std::string> args{"SET.TXT", "SHEET.BMP", "--cnf"};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(RunInMemory(host, args), 0) << host.error.bytes;
    const ReadConfiguration read = Read(host.files.at("SET.CNF"));
    EXPECT_EQ(read.cels, (std::vector<std::pair<int, std::string>>{
                             {3, "CHARM.Cel"}, {2, "HAT_.Cel"}, {2, "HAT.Cel"}, {1, "SHIRT.Cel"}, {0, "BODY.Cel"}}));
    EXPECT_EQ(ArtOf(Shown(host, read, 0)), kAsDrawn);
    for (size_t set = 1; set < read.sets.size(); ++set) {
      EXPECT_EQ(ArtOf(Shown(host, read, set)), sheetart::kInRegistrationDressed) << "set " << set;
    }
  }
}

// One flagged frame of another size than the first: not drawn in
// registration, and every set shows the sheet as drawn.
TEST(ConfigurationTest, FlaggedFrameOfAnotherSizeLeavesEverySetAsDrawn) {
  MemoryHost host;
  host.files = {{"SHEET.BMP", Sheet(R"(
..................
.#######.######...
.#.3...#.#.3..#...
.#..b..#.#..s.#...
.#.....#.#....#...
.#.....#.#....#...
.#.....#.#....#...
.#######.######...
..................
)")},
                {"SET.TXT", "BODY\nSHIRT\n"}};
  ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}), 0) << host.error.bytes;
  const ReadConfiguration read = Read(host.files.at("SET.CNF"));
  for (const auto& set : read.sets) EXPECT_EQ(set, (std::vector<std::pair<int, int>>{{1, 1}, {9, 1}}));
}

// ------------------------------------------------------------ no cel placed

// A configuration without cels is an error to some viewers: none is
// written, and a line says so; whether the frames held nothing, their cels
// could not be written, or there were no frames.
TEST(ConfigurationTest, NoneWrittenWhenNoCelIsPlaced) {
  struct Sheetless {
    std::string sheet;
    std::string list;
    int status;
  };
  for (const Language language : {kJa, kEn}) {
    for (const auto& [sheet, list, status] : {Sheetless{Sheet(sheetart::kEmptyFrame), "BODY\n", 0},
                                              Sheetless{Sheet(sheetart::kTwoFrames), "NODIR\\A\nNODIR\\B\n", 12},
                                              Sheetless{Sheet(sheetart::kTwoFrames), "A B\nC;D\n", 12},
                                              Sheetless{sheetart::MakeBmp(sheetart::Blank(8, 8)), "", 0}}) {
      MemoryHost host;
      host.files = {{"SHEET.BMP", sheet}, {"SET.TXT", list}};
      EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}, language), status);
      EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with(ConfigurationWithoutCelsText("SET.CNF", language))) << host.error.bytes;
      EXPECT_FALSE(host.files.contains("SET.CNF"));
    }
  }
}

// 60 one-pixel cels across the sheet.
std::string SixtyCels() {
  Grid sheet = sheetart::Blank(2 + 7 * 60, 8);
  for (int i = 0; i < 60; ++i) {
    sheetart::Outline(sheet, 1 + 7 * i, 1, 6 + 7 * i, 6, 1);
    sheetart::At(sheet, 4 + 7 * i, 3) = 2;
  }
  return sheetart::MakeBmp(sheet);
}

TEST(ConfigurationTest, ManyPositionsGoOnOnLinesBeginningWithASpace) {
  MemoryHost host;
  host.files = {{"SHEET.BMP", SixtyCels()}, {"SET.TXT", ""}};
  ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}), 0);
  const std::string& text = host.files.at("SET.CNF");
  const ReadConfiguration read = Read(text);
  for (const auto& set : read.sets) {
    ASSERT_EQ(set.size(), 60u);
    for (int i = 0; i < 60; ++i) EXPECT_EQ(set[static_cast<size_t>(i)], std::pair(4 + 7 * i, 3));
  }
  EXPECT_NE(text.find("\r\n "), std::string::npos) << "the positions go on on a second line";
}

// Files may grow to 1000 bytes: the cels and the palette (800 bytes) are
// written, the configuration of 60 cels is not, and the status says so.
TEST(ConfigurationTest, ConfigurationLargerThanTheDiskTakesEndsTheRunWithStatus12) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", SixtyCels());
  WriteFile(dir / "SET.TXT", "");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP", "--cnf"}, {.fileSizeLimit = 1000});
  EXPECT_EQ(result.status, 12);
  EXPECT_TRUE(result.design.ends_with(ConfigurationNotWrittenText("SET.CNF", OutputResult::kIncomplete))) << result.design;
  EXPECT_TRUE(fs::exists(dir / "Kiss.Kcf"));
  EXPECT_FALSE(fs::exists(dir / "SET.CNF"));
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

// The whole file, byte for byte: the comment line names the sheet and the
// list in printable ASCII alone, every other byte and every `%` written as
// `_` (a Shift-JIS name, a UTF-8 one, control characters); two cels of one
// object, the partner's listed first; ten sets.
TEST(ConfigurationTest, WrittenByteForByte) {
  Arrangement arrangement;
  arrangement.cels = {{Name{"A.CEL"}, 0}, {Name{"B_.CEL"}, 0}, {Name{"C.CEL"}, 1}};
  arrangement.objects = {{{1, 2}, {1, 2}, true}, {{13, 4}, {12, 1}, false}};
  const Configuration configuration{{Sjis("表%.BMP"), Encoding::kShiftJis},
                                    {"dir/ドール\x01\x7F.txt", Encoding::kUtf8},
                                    20,
                                    10,
                                    Name{"PAL.KCF"},
                                    arrangement};
  std::string written;
  EXPECT_TRUE(WriteConfiguration(configuration, [&](std::span<const Bytes> file) {
    for (const Bytes& piece : file) written.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    return true;
  }));
  std::string sets;
  for (int set = 0; set < 10; ++set) sets += "$0 1,2 13,4\r\n";
  EXPECT_EQ(written, "; kisscut wrote this from ___.BMP and ___________.txt\r\n"
                     "(20,10)\r\n"
                     "[0\r\n"
                     "%PAL.KCF\r\n"
                     "#1 C.CEL\r\n"
                     "#0 B_.CEL\r\n"
                     "#0 A.CEL\r\n" +
                         sets);
}

TEST(ConfigurationTest, NamesViewersMayNotFindAreKeptAndSaidOnce) {
  MemoryHost host;
  host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", "%ドール\nLONGERNAME\nB\n"}};
  ASSERT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}, kEn), 0);
  const ReadConfiguration read = Read(host.files.at("SET.CNF"));
  EXPECT_EQ(read.palette, "ドール.Kcf");
  EXPECT_EQ(read.cels, (std::vector<std::pair<int, std::string>>{{1, "B.Cel"}, {0, "LONGERNAME.Cel"}}));
  EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with(ViewersMayNotFindText("ドール.Kcf", kEn) +
                                         ViewersMayNotFindText("LONGERNAME.Cel", kEn)))
      << host.error.bytes;
}

TEST(ConfigurationTest, LeftOutWhenThePaletteCannotBeWritten) {
  MemoryHost host;
  host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", "%NODIR\\PAL\n"}};
  EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP", "--cnf"}), 10);
  EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with(CannotWritePaletteText("NODIR\\PAL.Kcf", OutputResult::kNoDirectory) +
                                         ConfigurationLeftOutText("SET.CNF")))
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
// palette `palette`, then `cels` (name and position, in object order), the
// same on all ten sets.
std::string Lines(std::string_view palette, const std::vector<std::pair<std::string, std::string>>& cels) {
  std::string text = "(17,9)\r\n[0\r\n%" + std::string(palette) + "\r\n";
  for (size_t object = cels.size(); object-- > 0;) text += "#" + std::to_string(object) + " " + cels[object].first + "\r\n";
  std::string set = "$0";
  for (const auto& cel : cels) set += " " + cel.second;
  for (int line = 0; line < 10; ++line) text += set + "\r\n";
  return text;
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
  EXPECT_EQ(result.design, Banner(language) + MakeLine("SHEET.BMP", c.listName, language) +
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
const std::string kLongNameShown = std::string(76, 'A') + ".C\\x81";

// The outcomes of a list that names the first cel `first` and the second
// B: the first written under its name and left out of the configuration,
// or not written at all (as a Windows host refuses the name). Messages
// show the name as `shown`, its controls escaped.
Outcome FirstLeftOut(const std::string& first, const std::string& shown) {
  return {12, {first, "B.Cel", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"B.Cel", "13,3"}}),
          [](Language) { return ""; }, [shown](Language l) { return CelLeftOutOfConfigurationText(shown, l); }};
}
Outcome FirstLeftOut(const std::string& first) { return FirstLeftOut(first, first); }
Outcome FirstNotWritten(const std::string& shown, OutputResult why = OutputResult::kNoFileName) {
  return {12, {"B.Cel", "Kiss.Kcf", "SET.CNF"}, Lines("Kiss.Kcf", {{"B.Cel", "13,3"}}),
          [shown, why](Language l) { return CannotWriteText(shown, why, l); }};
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
                            FirstNotWritten("a:x.Cel", OutputResult::kNoDirectory)},
            // A blank ends the name; `*1` would be a palette and `:0` the sets.
            WrittenNameCase{"BlankStarAndColon", "BODY.CEL *1 :0\nB\n", FirstLeftOut("BODY.CEL *1 :0"),
                            FirstNotWritten("BODY.CEL *1 :0")},
            WrittenNameCase{"Star", "A*1.CEL\nB\n", FirstLeftOut("A*1.CEL"), FirstNotWritten("A*1.CEL")},
            WrittenNameCase{"Colon", "AB:0.CEL\nB\n", FirstLeftOut("AB:0.CEL"), FirstNotWritten("AB:0.CEL")},
            WrittenNameCase{"Blank", "MY A.CEL\nB\n", FirstLeftOut("MY A.CEL")},
            // `;` begins a comment.
            WrittenNameCase{"Semicolon", "A;B.CEL\nB\n", FirstLeftOut("A;B.CEL")},
            WrittenNameCase{"ControlCharacter", "A\tB.CEL\nB\n", FirstLeftOut("A\tB.CEL", "A\\x09B.CEL"),
                            FirstNotWritten("A\\x09B.CEL")},
            // A Shift-JIS lead byte takes the line feed after it into the name.
            WrittenNameCase{"LeadByteBeforeTheLineFeedOfACel", "A" + kSjisLeadByte + "\nB\n",
                            FirstLeftOut("A\x81\n.Cel", "A\\x81\\x0A.Cel"), FirstNotWritten("A\\x81\\x0A.Cel")},
            // The palette's name cannot stand: no configuration.
            WrittenNameCase{"LeadByteBeforeTheLineFeedOfThePalette", "%P" + kSjisLeadByte + "\nA\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "P\x81\n.Kcf"},
                                            [](Language l) { return PaletteNameCannotStandText("SET.CNF", "P\\x81\\x0A.Kcf", l); }),
                            NoConfiguration(10, {"A.Cel", "B.Cel"},
                                            [](Language l) {
                                              return CannotWritePaletteText("P\\x81\\x0A.Kcf", OutputResult::kNoFileName,
                                                                            l) +
                                                     ConfigurationLeftOutText("SET.CNF", l);
                                            })},
            WrittenNameCase{"BlankInThePalette", "%MY PAL\nA\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "MY PAL.Kcf"},
                                            [](Language l) { return PaletteNameCannotStandText("SET.CNF", "MY PAL.Kcf", l); })},
            // A line is read 79 bytes at a time: this one's first 79 end in a
            // lead byte, and its rest is the next line. In the configuration the
            // line's end would be the character's second byte.
            WrittenNameCase{"HalfACharacterAtTheEnd", kLongName + "B\n", FirstLeftOut(kLongName, kLongNameShown),
                            FirstNotWritten(kLongNameShown)},
            // A cel or the palette the run wrote under the configuration's name,
            // in any case, is no configuration that was there.
            WrittenNameCase{"CelNamedLikeTheConfiguration", "set.cnf\nB\n",
                            NoConfiguration(12, {"set.cnf", "B.Cel", "Kiss.Kcf"},
                                            [](Language l) {
                                              return ConfigurationNotWrittenText("SET.CNF", OutputResult::kWrittenBefore, l);
                                            })},
            WrittenNameCase{"PaletteNamedLikeTheConfiguration", "%SET.CNF\nA\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "SET.CNF"},
                                            [](Language l) {
                                              return ConfigurationNotWrittenText("SET.CNF", OutputResult::kWrittenBefore, l);
                                            })},
            WrittenNameCase{"ListNamedLikeTheConfiguration", "A\nB\n",
                            NoConfiguration(12, {"A.Cel", "B.Cel", "Kiss.Kcf"},
                                            [](Language l) {
                                              return ConfigurationNotWrittenText("SET.CNF", OutputResult::kAnInput, l);
                                            }),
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
    const OutputResult why = list == "SET.CNF" ? OutputResult::kAnInput : OutputResult::kWrittenBefore;
    EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with(ConfigurationNotWrittenText("SET.CNF", why, kEn)))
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
  EXPECT_EQ(result.design, Banner(kEn) + MakeLine("SHEET.BMP", stem + ".TXT", kEn) +
                            Stats(static_cast<long>(sheet.size()), 256, 17, 9) + Progress(9).End());
  std::map<std::string, std::string> files = Files(dir.path());
  EXPECT_EQ(files.size(), 6u) << "the sheet, the list, two cels, the palette and the configuration: no temporary file";
  EXPECT_EQ(files[stem + ".CNF"], "; kisscut wrote this from SHEET.BMP and " + stem.substr(0, 90) + "\r\n" +
                                      Lines("Kiss.Kcf", {{"A.Cel", "4,3"}, {"B.Cel", "13,3"}}));
}

TEST(ConfigurationTest, OptionMayStandAnywhereAndOthersKeepTheirRules) {
  // The option is accepted before, between and after the file names, and giving it twice is the
  // same as once.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--cnf", "SET.TXT", "SHEET.BMP"},
                                               {"SET.TXT", "--cnf", "SHEET.BMP"},
                                               {"SET.TXT", "SHEET.BMP", "--cnf", "--cnf"}}) {
    MemoryHost host;
    host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", ""}};
    EXPECT_EQ(RunInMemory(host, args), 0);
    EXPECT_TRUE(host.files.contains("SET.CNF"));
  }
  MemoryHost host;
  // The option must match as a whole. The host holds no files, yet the invalid option is the only
  // complaint, with no word about a missing list.
  EXPECT_EQ(RunInMemory(host, {"--cnfx", "SET.TXT"}), 1);
  EXPECT_EQ(host.error.bytes, Banner() + InvalidOptionText("--cnfx"));
}

}  // namespace
}  // namespace kisscut::test
