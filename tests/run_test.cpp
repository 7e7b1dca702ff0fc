// End-to-end runs of the program: arguments, statuses, messages, where files
// land and which files it refuses to write.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

// An 8 × 8 sheet with nothing on it: the run writes only the palette.
constexpr std::string_view kBlank = R"(
........
........
........
........
........
........
........
........
)";

const std::string kBlankStats = Stats(1142, 256, 8, 8);
const std::string kCannotOpenList = CannotOpenListText("SET.TXT");

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(dir / "SHEET.BMP", Sheet(kBlank)); }
  RunResult Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    RunResult result = RunKisscut(dir.path(), args, options);
    EXPECT_EQ(result.out, "") << "nothing is ever written to standard output";
    return result;
  }
  TempDir dir;
};

TEST_F(RunTest, ConvertsAndWritesThePaletteNamedInTheList) {
  WriteFile(dir / "SET.TXT", "# a set\nBODY\n%SET\n");
  const RunResult result = Run({"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + kBlankStats + "- 000 -\n");
  const auto files = Files(dir.path());
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(files.at("SET.Kcf"), Palette(256, 0));
}

// The program's texts are kept in Shift-JIS: a UTF-8 locale gets them
// converted, the C locale and Shift-JIS locales get them as they are. On
// Windows, which has no locale, a stream that is no console gets them as
// they are.
struct LocaleCase {
  std::string name;
  std::string locale;
  bool converted;
};

class LocaleTest : public RunTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LocaleTest, MessagesFollowTheLocalesCharacterSet) {
  if (!LocaleExists(GetParam().locale)) GTEST_SKIP() << "no locale " << GetParam().locale << " here";
  std::string tall = Sheet(kBlank);
  Patch(tall, sheetart::field::kHeight, 601, 4);
  WriteFile(dir / "TALL.BMP", tall);
  WriteFile(dir / "SET.TXT", "");
  const RunResult result = Run({"SET.TXT", "TALL.BMP"}, {.locale = GetParam().locale});
  const std::string utf8 =
      std::string(kBannerUtf8) + MakeLine("TALL.BMP", "SET.TXT") + "FileSize = 1142 \n" + "絵の縦が長過ぎます\n";
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.design, GetParam().converted && TestedBuild() == Build::kLinux ? utf8 : Sjis(utf8));
}

// The Shift-JIS locale is made with `localedef -f SHIFT_JIS -i ja_JP ja_JP.SJIS`.
INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest,
                         ::testing::Values(LocaleCase{"Utf8", "C.UTF-8", true}, LocaleCase{"C", "C", false},
                                           LocaleCase{"ShiftJis", "ja_JP.SJIS", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(RunTest, FileNamesInMessagesAreWrittenAsTheyAre) {
  const std::string list = Sjis("セット.TXT");
  WriteFile(dir / list, "%" + Sjis("表") + "/NONE\n");
  const RunResult result = Run({list, "SHEET.BMP"}, {.locale = "C.UTF-8"});
  EXPECT_EQ(result.status, 10);
  EXPECT_EQ(result.design, std::string(kBannerUtf8) + MakeLine("SHEET.BMP", list) + kBlankStats + "- 000 -\n" +
                            "パレットファイルが開けません : ディレクトリがありません\n");
}

// The widest and tallest sheet that decodes, 32767 × 600 pixels, as a sparse
// file of 19,661,878 bytes: its rows take 19.7 MB.
std::string WidestSheetHeader() {
  std::string header = Sheet(kBlank);
  Patch(header, sheetart::field::kFileSize, 14 + 40 + 1024 + 32768 * 600, 4);
  Patch(header, sheetart::field::kWidth, 32767, 4);
  Patch(header, sheetart::field::kHeight, 600, 4);
  return header.substr(0, 14 + 40 + 1024);
}

TEST_F(RunTest, NoMemoryForTheSheetIsStatus4) {
  WriteFile(dir / "BIG.BMP", WidestSheetHeader());
  fs::resize_file(dir / "BIG.BMP", 14 + 40 + 1024 + 32768 * 600);
  WriteFile(dir / "SET.TXT", "");
  RunOptions options;
#if defined(KISSCUT_SANITIZED)
  // The checked build refuses blocks above the limit set here and reports the
  // refusal itself; its reports go to a log beside the sheet.
  const fs::path log = dir / "sanitizer";
  options.extraEnvironment = {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=10:log_path=" +
                              log.string()};
#else
  // Room for the program, not for the rows as well.
  options.addressSpaceLimit = size_t{20} << 20;
#endif
  const RunResult result = Run({"SET.TXT", "BIG.BMP"}, options);
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.design, Banner() + MakeLine("BIG.BMP", "SET.TXT") + "FileSize = 19661878 \n" + SheetText(4));
#if defined(KISSCUT_SANITIZED)
  // The refusal is the only thing the sanitizers report.
  std::string reports;
  for (const auto& [name, bytes] : Files(dir.path())) {
    if (name.starts_with(log.filename().string() + ".")) reports += bytes;
  }
  // One line: "==PID==WARNING: AddressSanitizer failed to allocate 0x... bytes".
  const std::string_view refusal = "==WARNING: AddressSanitizer failed to allocate 0x";
  EXPECT_TRUE(reports.starts_with("==") && reports.find(refusal) != std::string::npos &&
              reports.ends_with(" bytes\n") && reports.find('\n') == reports.size() - 1)
      << reports;
#endif
}

// A size field of 2 GiB on a sparse file: only the headers, the colour table
// and the rows are read and kept, whatever follows them.
TEST_F(RunTest, SparseSheetWithAHugeSizeFieldCostsOnlyItsRows) {
  std::string sheet = Sheet(kBlank);
  Patch(sheet, sheetart::field::kFileSize, 0x7FFFFFFF, 4);
  WriteFile(dir / "SPARSE.BMP", sheet);
  fs::resize_file(dir / "SPARSE.BMP", 0x7FFFFFFF);
  WriteFile(dir / "SET.TXT", "");
  const RunResult result = Run({"SET.TXT", "SPARSE.BMP"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Banner() + MakeLine("SPARSE.BMP", "SET.TXT") + Stats(0x7FFFFFFF, 256, 8, 8) + "- 000 -\n");
  EXPECT_LT(result.peakKiB - StartingPeakKiB(), 16 * 1024);
}

// A sheet must be a regular file: a FIFO no one writes to, a device or a
// directory is refused at once, named on the command line or by the list's
// `<` line, and nothing is written.
TEST_F(RunTest, SheetThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir / "PIPE.DIB").c_str(), 0644), 0);
  fs::create_directory(dir / "SUB.DIB");
  struct Case {
    std::string list;
    std::vector<std::string> args;
    std::string sheet;  // as the messages name it
  };
  const std::vector<Case> cases = {
      {"", {"SET.TXT", "PIPE.DIB"}, "PIPE.DIB"},
      {"<PIPE\n", {"SET.TXT"}, "PIPE.DIB"},
      {"", {"SET.TXT", "/dev/null"}, "/dev/null"},
      {"", {"SET.TXT", "SUB.DIB"}, "SUB.DIB"},
      {"<SUB\n", {"SET.TXT"}, "SUB.DIB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + c.sheet);
    WriteFile(dir / "SET.TXT", c.list);
    const RunResult result = Run(c.args, {.killAfter = std::chrono::seconds(10)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.design, Banner() + MakeLine(c.sheet, "SET.TXT") + SheetNotRegularText(c.sheet));
    EXPECT_EQ(Files(dir.path()).size(), 2u);  // the list and the fixture's sheet alone
  }
}

// The host in memory, the page's, refuses a directory as the sheet as the
// command line's hosts do.
TEST(MemoryHostTest, DirectoryAsTheSheetIsNoRegularFile) {
  MemoryHost host;
  host.files = {{"SET.TXT", "<SUB\n"}};
  host.directories = {"SUB.DIB"};
  EXPECT_EQ(RunInMemory(host, {"SET.TXT"}), 1);
  EXPECT_EQ(host.error.bytes, Banner() + MakeLine("SUB.DIB", "SET.TXT") + SheetNotRegularText("SUB.DIB"));
  EXPECT_EQ(host.files.size(), 1u);
}

// A list that is no regular file is opened once in the one-argument form
// too, and its one text serves for the sheet's name and the cels: a second
// opening of a FIFO would wait for a writer that never comes.
TEST_F(RunTest, ListFromAPipeWithOneWriterIsReadOnce) {
  const fs::path list = dir / "SET.TXT";
  ASSERT_EQ(mkfifo(list.c_str(), 0644), 0);
  std::thread writer([&] { WriteFile(list, "<SHEET.BMP\n%SET\n"); });
  const RunResult result = Run({"SET.TXT"}, {.killAfter = std::chrono::seconds(20)});
  // A reader, so that the writer's opening returns if the program never came.
  const int release = open(list.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  close(release);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + kBlankStats + "- 000 -\n");
  EXPECT_EQ(ReadFile(dir / "SET.Kcf"), Palette(256, 0));
}

TEST_F(RunTest, MissingListIsStatus10AfterTheSheetIsChecked) {
  const RunResult result = Run({"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 10);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + kBlankStats + kCannotOpenList);
  EXPECT_EQ(Files(dir.path()).size(), 1u);
}

// Palettes that cannot be written: the run ends with status 10 after the
// scan, and no file changes.
struct RefusedPaletteCase {
  std::string name;
  std::string list;
  std::string palette;
  OutputResult why;  // as the message says; kIncomplete: no reason is said
  std::function<void(const fs::path&)> prepare = [](const fs::path&) {};
  RunOptions run = {};
};

class RefusedPaletteTest : public RunTest, public ::testing::WithParamInterface<RefusedPaletteCase> {};

TEST_P(RefusedPaletteTest, EndsWithStatus10AndChangesNoFile) {
  WriteFile(dir / "SET.TXT", GetParam().list);
  GetParam().prepare(dir.path());
  const auto before = Files(dir.path());
  const RunResult result = Run({"SET.TXT", "SHEET.BMP"}, GetParam().run);
  EXPECT_EQ(result.status, 10);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + kBlankStats + "- 000 -\n" +
                            CannotWritePaletteText(GetParam().palette, GetParam().why));
  EXPECT_EQ(Files(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, RefusedPaletteTest,
    ::testing::Values(
        RefusedPaletteCase{"InAMissingDirectory", "%NODIR\\SET\n", "NODIR\\SET.Kcf", OutputResult::kNoDirectory},
        // Files may grow to 500 bytes, the palette takes 800: as on a full
        // disk, the old palette stays whole and nothing else is left.
        RefusedPaletteCase{"OnAFullDisk", "", "Kiss.Kcf", OutputResult::kIncomplete,
                           [](const fs::path& dir) { WriteFile(dir / "Kiss.Kcf", "old palette"); },
                           {.fileSizeLimit = 500}},
        RefusedPaletteCase{"ReadOnlyEvenForTheSuperuser", "", "Kiss.Kcf", OutputResult::kReadOnly,
                           [](const fs::path& dir) {
                             WriteFile(dir / "Kiss.Kcf", "old palette");
                             fs::permissions(dir / "Kiss.Kcf",
                                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
                           }},
        RefusedPaletteCase{"NamedLikeTheSheet", "%SHEET.BMP\n", "SHEET.BMP", OutputResult::kAnInput},
        RefusedPaletteCase{"NamedLikeTheList", "%SET.TXT\n", "SET.TXT", OutputResult::kAnInput},
        RefusedPaletteCase{"ALinkToTheSheet", "%sheet.bmp\n", "sheet.bmp", OutputResult::kAnInput,
                           [](const fs::path& dir) { fs::create_symlink("SHEET.BMP", dir / "sheet.bmp"); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(RunTest, ReadOnlyInputsConvert) {
  WriteFile(dir / "SET.TXT", "<SHEET.BMP\n");
  for (const char* name : {"SHEET.BMP", "SET.TXT"}) fs::permissions(dir / name, fs::perms::owner_read);
  const RunResult result = Run({"SET.TXT"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(ReadFile(dir / "Kiss.Kcf"), Palette(256, 0));
}

TEST_F(RunTest, PaletteExchangesBackgroundWithEntry0AndHolds256Entries) {
  // Background 7 on a sheet whose table has 16 colours: entries 16 to 255 are black.
  const std::string sevens(8, '7');
  std::string art;
  for (int y = 0; y < 8; ++y) art += sevens + "\n";
  WriteFile(dir / "SHEET.BMP", Sheet(art, {.colours = 16, .coloursUsed = 16}));
  WriteFile(dir / "SET.TXT", "");
  const RunResult result = Run({"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(14 + 40 + 64 + 64, 16, 8, 8) + "- 000 -\n");
  const std::string palette = ReadFile(dir / "Kiss.Kcf");
  EXPECT_EQ(palette.size(), 800u);
  EXPECT_EQ(palette, Palette(16, 7));
}

TEST_F(RunTest, BackgroundOutsideTheColourTableGivesEntry0Black) {
  std::string art;
  for (int y = 0; y < 8; ++y) art += "aaaaaaaa\n";  // index 10 in a 4-colour table
  WriteFile(dir / "SHEET.BMP", Sheet(art, {.colours = 4, .coloursUsed = 4}));
  WriteFile(dir / "SET.TXT", "");
  EXPECT_EQ(Run({"SET.TXT", "SHEET.BMP"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "Kiss.Kcf"), Palette(4, 10));
}

// ------------------------------------------------------------ arguments

// What the arguments ask for, in a directory holding SHEET.BMP (blank), A.DIB
// (not a sheet), B.DIB (blank) and PIC (blank), and SET.TXT holding `list`.
struct ArgumentsCase {
  std::string name;
  std::vector<std::string> args;
  std::string list;
  int status;
  std::string err;  // after the banner, when there is one
  std::string out = {};
  bool banner = true;
};

class ArgumentsTest : public RunTest, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(ArgumentsTest, GiveTheirStatusAndMessages) {
  const ArgumentsCase& c = GetParam();
  WriteFile(dir / "A.DIB", "not a bitmap");
  for (const char* name : {"B.DIB", "PIC"}) fs::copy_file(dir / "SHEET.BMP", dir / name);
  WriteFile(dir / "SET.TXT", c.list);
  const auto before = Files(dir.path());
  const RunResult result = RunKisscut(dir.path(), c.args);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.design, (c.banner ? Banner() : "") + c.err);
  EXPECT_EQ(result.out, c.out);
  auto after = Files(dir.path());
  after.erase("Kiss.Kcf");
  EXPECT_EQ(after, before) << "only a palette may be written";
}

const std::string kConverted = kBlankStats + "- 000 -\n";
const std::string kHelp =
    UsageText() + Sjis("-O, -o     フラグのある枠を絵に合わせて切り抜き、位置を記録します (既定)\n"
                       "-O-, -o-   フラグのある枠を決まった大きさの箱で切り抜きます\n"
                       "--cnf      セルを絵の上の位置に並べる設定ファイル (.CNF) も書きます\n"
                       "--cels=8   8 ビットのセルを書きます (256 色を超える絵は変換しません)\n"
                       "--cels=32  32 ビットのセルを書きます (既定は、絵が 8 ビットのセルに収まらないときだけ)\n"
                       "--playfield=RRGGBB\n"
                       "           絵の背景が透明のとき、パレットの色 0 (プレイフィールドの色) をこの色にします (既定 FFFFFF、白)\n"
                       "--verbose  枠ごとに、場所と大きさ、セルの名前と書けたかどうかを表示します\n"
                       "--help     この説明を表示します\n"
                       "--version  バージョンを表示します\n"
                       "絵 : 1、4、8、32 ビットの BMP (無圧縮、RLE8、RLE4) か PNG、600 行まで。256 色を超えるか半透明の点のある絵は 32 ビットのセルになります\n"
                       "変換の最後に、切り抜いた結果のまとめと注意を表示します (注意は終了状態を変えません)\n"
                       "終了状態 : 0 = 変換しました、1-9 = 絵を読めません (1 は無効なオプションも)、\n"
                       "           10 = セルの名前のファイルを開けないかパレットを書けません、\n"
                       "           11 = 絵の大きさが正しくありません、12 = 書けなかったセルか設定ファイルがあります、\n"
                       "           100 = 引数が正しくありません\n");
const std::string kVersion = "kisscut " KISSCUT_VERSION "\n";

INSTANTIATE_TEST_SUITE_P(
    Arguments, ArgumentsTest,
    ::testing::Values(
        ArgumentsCase{"TwoArguments", {"SET.TXT", "SHEET.BMP"}, "", 0, MakeLine("SHEET.BMP", "SET.TXT") + kConverted},
        ArgumentsCase{"MissingSheet", {"SET.TXT", "NONE.BMP"}, "", 1,
                      MakeLine("NONE.BMP", "SET.TXT") + SheetCannotBeOpenedText("NONE.BMP")},
        ArgumentsCase{"SheetIsADirectory", {"SET.TXT", "."}, "", 1, MakeLine(".", "SET.TXT") + SheetNotRegularText(".")},
        ArgumentsCase{"SheetShorterThanAHeader", {"SET.TXT", "SET.TXT"}, "", 2,
                      MakeLine("SET.TXT", "SET.TXT") + SheetWithoutHeaderText("SET.TXT")},
        // The sheet is opened as named, no extension added; `<` lines count
        // only in the one-argument form.
        ArgumentsCase{"TwoArgumentsIgnoreBitmapLines", {"SET.TXT", "PIC"}, "<OTHER\n", 0,
                      MakeLine("PIC", "SET.TXT") + kConverted},
        ArgumentsCase{"OneArgumentTakesTheLastBitmapLine", {"SET.TXT"}, "<A\nBODY\n<B\n", 0,
                      MakeLine("B.DIB", "SET.TXT") + kConverted},
        ArgumentsCase{"OneArgumentWithoutABitmapLine", {"SET.TXT"}, "BODY\n%SET\n", 100,
                      ListNamesNoSheetText("SET.TXT") + UsageText()},
        ArgumentsCase{"OneArgumentWithAnEmptyList", {"SET.TXT"}, "", 100, ListNamesNoSheetText("SET.TXT") + UsageText()},
        ArgumentsCase{"OneArgumentWithAMissingList", {"NONE.TXT"}, "", 100,
                      ListCannotBeOpenedText("NONE.TXT") + UsageText()},
        ArgumentsCase{"EmptyBitmapLineStillStartsTheRun", {"SET.TXT"}, "<\n", 1,
                      MakeLine(".DIB", "SET.TXT") + SheetCannotBeOpenedText(".DIB")},
        ArgumentsCase{"NoArguments", {}, "", 100, UsageText()},
        ArgumentsCase{"OnlyAnOption", {"-O"}, "", 100, UsageText()},
        ArgumentsCase{"ThreeArguments", {"SET.TXT", "SHEET.BMP", "THIRD"}, "", 100, UsageText()},
        ArgumentsCase{"OptionAfterTheArguments", {"SET.TXT", "SHEET.BMP", "-O-"}, "", 0,
                      MakeLine("SHEET.BMP", "SET.TXT") + kConverted},
        ArgumentsCase{"OptionsBetweenTheArguments", {"-o", "SET.TXT", "-Ox", "SHEET.BMP", "-o-"}, "", 0,
                      MakeLine("SHEET.BMP", "SET.TXT") + kConverted},
        ArgumentsCase{"InvalidOptionFirst", {"-x", "SET.TXT", "SHEET.BMP"}, "", 1, InvalidOptionText("-x")},
        ArgumentsCase{"InvalidOptionLast", {"SET.TXT", "SHEET.BMP", "-x"}, "", 1, InvalidOptionText("-x")},
        ArgumentsCase{"LoneDash", {"SET.TXT", "-"}, "", 1, InvalidOptionText("-")},
        ArgumentsCase{"LoneDashBetweenOptions", {"-O", "-", "-O-"}, "", 1, InvalidOptionText("-")},
        // --help and --version answer on standard output, before anything
        // else; only the exact words count, and an invalid option before them
        // wins.
        ArgumentsCase{"Help", {"--help"}, "", 0, "", kHelp, false},
        ArgumentsCase{"HelpAmongOtherArguments", {"SET.TXT", "--help", "-x"}, "", 0, "", kHelp, false},
        ArgumentsCase{"Version", {"--version"}, "", 0, "", kVersion, false},
        ArgumentsCase{"VersionAfterAnOption", {"-O-", "--version", "SET.TXT"}, "", 0, "", kVersion, false},
        ArgumentsCase{"HelpMisspelt", {"--helpme"}, "", 1, InvalidOptionText("--helpme")},
        // A playfield colour is six hexadecimal digits, no more, no fewer.
        ArgumentsCase{"CelsOfNoDepth", {"--cels=16", "SET.TXT"}, "", 1, InvalidOptionText("--cels=16")},
        ArgumentsCase{"CelsWithoutDepth", {"SET.TXT", "--cels"}, "", 1, InvalidOptionText("--cels")},
        ArgumentsCase{"PlayfieldShort", {"--playfield=FFF", "SET.TXT"}, "", 1, InvalidOptionText("--playfield=FFF")},
        ArgumentsCase{"PlayfieldNotHex", {"SET.TXT", "--playfield=12345G"}, "", 1,
                      InvalidOptionText("--playfield=12345G")},
        ArgumentsCase{"PlayfieldEmpty", {"--playfield=", "SET.TXT"}, "", 1, InvalidOptionText("--playfield=")},
        ArgumentsCase{"PlayfieldLong", {"--playfield=1234567", "SET.TXT"}, "", 1,
                      InvalidOptionText("--playfield=1234567")},
        ArgumentsCase{"InvalidOptionBeforeHelp", {"-x", "--help"}, "", 1, InvalidOptionText("-x")},
        ArgumentsCase{"DoubleDash", {"--"}, "", 1, InvalidOptionText("--")}),
    [](const auto& info) { return info.param.name; });

// ------------------------------------------------------------ where files land

TEST_F(RunTest, OutputLandsInTheListsDirectoryHoweverItIsWritten) {
  fs::create_directories(dir / "sets" / "doll");
  fs::rename(dir / "SHEET.BMP", dir / "sets" / "doll" / "SHEET.DIB");
  WriteFile(dir / "sets" / "doll" / "SET.TXT", "<SHEET\n");
  // Linux drops any drive; on Windows a drive-relative name is taken in its
  // drive's current directory, which is the test's on its own drive (Z:
  // under wine).
  const std::string drive = TestedBuild() == Build::kLinux ? "C:" : "Z:";
  for (const std::string& path : {std::string("sets/doll/SET.TXT"), std::string("sets\\doll\\SET.TXT"),
                                 drive + "sets\\doll\\SET.TXT", std::string("  sets/doll/SET.TXT"),
                                 std::string("SETS/Doll/set.txt")}) {
    SCOPED_TRACE(path);
    const RunResult result = Run({path});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.DIB", path) + kBlankStats + "- 000 -\n");
    EXPECT_TRUE(fs::exists(dir / "sets" / "doll" / "Kiss.Kcf"));
    EXPECT_EQ(Files(dir.path()).size(), 3u);
    fs::remove(dir / "sets" / "doll" / "Kiss.Kcf");
  }
}

TEST_F(RunTest, TwoArgumentsOpenTheSheetFromTheStartingDirectory) {
  fs::create_directories(dir / "sub");
  WriteFile(dir / "sub" / "SET.TXT", "%PAL\n");
  const RunResult result = Run({"sub\\SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(dir / "sub" / "PAL.Kcf"));
}

TEST_F(RunTest, ListAtTheRootEntersTheRoot) {
  // A palette name relative to the root reaches the test's directory only
  // when the run has entered the root.
  const fs::path link = "/" + dir.path().filename().string() + ".txt";
  std::error_code cannot;
  fs::create_symlink(dir / "SET.TXT", link, cannot);
  if (cannot) GTEST_SKIP() << "the root is not writable here";
  WriteFile(dir / "SET.TXT", "%" + dir.path().relative_path().string() + "/PAL\n");
  const RunResult result = Run({"\\" + link.filename().string(), (dir / "SHEET.BMP").string()});
  fs::remove(link);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fs::exists(dir / "PAL.Kcf"));
}

TEST_F(RunTest, NamesDifferingInCaseWithSeveralMatchesAreLeftAsWritten) {
  WriteFile(dir / "set.txt", "");
  WriteFile(dir / "Set.txt", "");
  const RunResult result = Run({"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 10);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + kBlankStats + kCannotOpenList);
}

}  // namespace
}  // namespace kisscut::test
