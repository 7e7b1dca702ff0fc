// Cel name files as today's editors write them, end to end: UTF-8 lists with
// and without a byte-order mark beside Shift-JIS ones, names with trailing
// blanks and dots, and command-line paths in the user's encoding.
#include <gtest/gtest.h>

#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

// Three frames side by side, holding a, b and c.
constexpr std::string_view kThreeFrames = R"(
.........................
.#######.#######.#######.
.#.....#.#.....#.#.....#.
.#..a..#.#...b.#.#...c.#.
.#.....#.#.....#.#.....#.
.#.....#.#.....#.#.....#.
.#.....#.#.....#.#.....#.
.#######.#######.#######.
.........................
)";

const std::string kBom = "\xEF\xBB\xBF";

struct ListCase {
  std::string name;
  std::string list;
  std::vector<std::string> cels;         // the three frames' files, as bytes, in frame order
  std::string palette = "Kiss.Kcf";
  std::vector<std::string> directories = {};  // made beside the list before the run
};

class ListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTest, NamesTheFilesAsTheListMeans) {
  const ListCase& c = GetParam();
  TempDir dir;
  const std::string sheet = Sheet(kThreeFrames);
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / "SET.TXT", c.list);
  for (const std::string& directory : c.directories) fs::create_directory(dir / directory);

  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 0);

  std::map<std::string, std::string> files = Files(dir.path());
  EXPECT_EQ(files[c.palette].size(), 800u) << "palette " << c.palette;
  EXPECT_EQ(files["SHEET.BMP"], sheet);
  EXPECT_EQ(files["SET.TXT"], c.list);
  for (const std::string& input : {c.palette, std::string("SHEET.BMP"), std::string("SET.TXT")}) files.erase(input);
  std::map<std::string, Cel> expected;
  for (size_t i = 0; i < c.cels.size(); ++i) expected[c.cels[i]] = MakeCel(0, 0, std::string(1, "abc"[i]));
  std::map<std::string, Cel> cels;
  for (const auto& [name, bytes] : files) cels[name] = ParseCel(bytes);
  EXPECT_EQ(cels, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListTest,
    ::testing::Values(
        // The last bytes of ツ (E3 83 84) and ト (E3 83 88) look like Shift-JIS
        // lead bytes: in a UTF-8 list they hide neither the `.`, nor the line
        // feed, nor the `\` after them.
        ListCase{"Utf8", "シャツ\nスカート\nツ.Cel\n", {"シャツ.Cel", "スカート.Cel", "ツ.Cel"}},
        ListCase{"Utf8DirectoryBeforeABackslash", "ツ\\シャツ\r\nスカート\r\n", {"ツ/シャツ.Cel", "スカート.Cel", "Kiss0000.Cel"},
                 "Kiss.Kcf", {"ツ"}},
        ListCase{"Utf8WithAByteOrderMarkAndThePaletteFirst", kBom + "%ドール\nシャツ\n",
                 {"シャツ.Cel", "Kiss0000.Cel", "Kiss0001.Cel"}, "ドール.Kcf"},
        ListCase{"ByteOrderMarkAlone", kBom + "BODY\n", {"BODY.Cel", "Kiss0000.Cel", "Kiss0001.Cel"}},
        // High bytes that are not UTF-8 throughout: the list stays Shift-JIS,
        // and 表 (0x95 0x5C) is one character, not a `\`.
        ListCase{"HighBytesThatAreNotUtf8StayShiftJis", Sjis("表\n十\\下着\n"),
                 {OnDisk(Sjis("表.Cel")), OnDisk(Sjis("十")) + "/" + OnDisk(Sjis("下着.Cel")), "Kiss0000.Cel"},
                 "Kiss.Kcf", {OnDisk(Sjis("十"))}},
        // Trailing spaces and dots of a file name are dropped; a blank before
        // the added extension is no trailing blank.
        ListCase{"TrailingBlanksAndDots", "BODY.Cel  \nARM. \nLEG \n%PAL .\n", {"BODY.Cel", "ARM", "LEG .Cel"}, "PAL"}),
    [](const auto& info) { return info.param.name; });

TEST(ListTest, NameOfOnlyDotsAndSpacesNamesNoFile) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(kThreeFrames));
  WriteFile(dir / "SET.TXT", ". .\nBODY\n% .\n");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 10);
  EXPECT_TRUE(result.design.ends_with(CannotWriteText(". .", OutputResult::kNoFileName) +
                                   CannotWritePaletteText("% .", OutputResult::kNoFileName))) << result.design;
  EXPECT_EQ(Files(dir.path()).size(), 4u);  // the sheet, the list, BODY.Cel, Kiss0000.Cel
}

TEST(ListTest, SheetNameWithTrailingBlanksIsFound) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(kThreeFrames));
  WriteFile(dir / "SET.TXT", "<SHEET.BMP  \n");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.design.find(MakeLine("SHEET.BMP  ", "SET.TXT")) != std::string::npos) << result.design;
}

TEST(ListTest, ListLongerThan64MiBBeforeItsCtrlZCannotBeOpened) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(kThreeFrames));
  const RunResult endless = RunKisscut(dir.path(), {"/dev/zero", "SHEET.BMP"});
  EXPECT_EQ(endless.status, 10);
  EXPECT_TRUE(endless.design.ends_with(CannotOpenListText("/dev/zero"))) << endless.design;
  // A Ctrl-Z ends the text: whatever follows it does not count.
  WriteFile(dir / "SET.TXT", "BODY\n\x1a" + std::string((64 << 20) + 1, 'x'));
  EXPECT_EQ(RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / "BODY.Cel"));
}

// Command-line paths are read in the user's encoding: UTF-8 in a UTF-8
// locale when they are UTF-8, Shift-JIS otherwise.
TEST(CommandLineTest, PathsAreWalkedInTheLocalesEncoding) {
  TempDir dir;
  fs::create_directory(dir / "ツ");
  WriteFile(dir / "ツ" / "SHEET.BMP", Sheet(kThreeFrames));
  WriteFile(dir / "ツ" / "SET.TXT", "<SHEET.BMP\n");
  // In UTF-8 the `\` after ツ separates: the run works in ツ.
  const RunResult utf8 = RunKisscut(dir.path(), {"ツ\\SET.TXT"}, {.locale = "C.UTF-8"});
  EXPECT_EQ(utf8.status, 0);
  EXPECT_TRUE(fs::exists(dir / "ツ" / "Kiss.Kcf"));
  // Read as Shift-JIS, 0x84 0x5C is one character: there is no such file,
  // so the usage text follows. Windows passes the arguments as Unicode,
  // whatever the locale: the run works there too.
  const RunResult shiftJis = RunKisscut(dir.path(), {"ツ\\SET.TXT"}, {.locale = "C"});
  EXPECT_EQ(shiftJis.status, TestedBuild() == Build::kLinux ? 100 : 0);
}

}  // namespace
}  // namespace kisscut::test
