// --verbose, run end to end: a line for every frame, in both languages, on a
// line of its own among the progress marks: pairs, flags as each option cuts
// them, empty frames, cels not written and why, frames too small for a cel.
#include <gtest/gtest.h>

#include "support.h"

namespace kisscut::test {
namespace {

// A run of a test sheet with --verbose, and the frame lines it must give
// after the progress header, in Japanese (UTF-8) and in English; the lines
// hold the messages the frames gave besides, which stand before them.
struct VerboseCase {
  const char* name;
  std::string_view art;
  std::string list;
  std::vector<std::string> options;
  std::string japanese;
  std::string english;
  int status = 0;
};

void PrintTo(const VerboseCase& c, std::ostream* out) { *out << c.name; }

class VerboseTest : public ::testing::TestWithParam<VerboseCase> {};

TEST_P(VerboseTest, SaysWhatBecameOfEachFrame) {
  const VerboseCase& c = GetParam();
  for (const Language language : {kJa, kEn}) {
    SCOPED_TRACE(language == kJa ? "Japanese" : "English");
    TempDir dir;
    const std::string sheet = Sheet(c.art);
    WriteFile(dir / "SHEET.BMP", sheet);
    WriteFile(dir / "SET.TXT", c.list);
    std::vector<std::string> args{"SET.TXT", "SHEET.BMP", "--verbose"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult result = RunKisscut(dir.path(), args, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
    const int height = static_cast<int>(std::count(c.art.begin(), c.art.end(), '\n')) - 1;
    const int width = static_cast<int>(c.art.find('\n', 1)) - 1;
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.design, Banner(language) + MakeLine("SHEET.BMP", "SET.TXT", language) +
                              Stats(static_cast<long>(sheet.size()), 256, width, height) + "- 000 -\n" +
                              (language == kJa ? Sjis(c.japanese) : c.english));
  }
}

const std::string kNoDirectoryJa = "ファイルの NODIR\\D.Cel が書き込めません : ディレクトリがありません\n";
const std::string kNoDirectoryEn = "Cannot write the file NODIR\\D.Cel: its directory does not exist.\n";

INSTANTIATE_TEST_SUITE_P(
    Sheets, VerboseTest,
    ::testing::Values(
        VerboseCase{"Pair", sheetart::kPair, "SHIRT\n", {},
                    "枠 (1, 1) 7 x 7、相方 (10, 1) ; SHIRT.Cel 書きました ; SHIRT_.Cel 書きました\n",
                    "Frame at (1, 1), 7 x 7, partner at (10, 1); SHIRT.Cel, written; SHIRT_.Cel, written\n"},
        VerboseCase{"FlaggedFrameWithOffsets", sheetart::kFlaggedFrame, "A\n", {},
                    "枠 (1, 1) 6 x 6 ; A.Cel フラグあり : 絵に合わせて切り抜き、位置を記録 書きました\n",
                    "Frame at (1, 1), 6 x 6; A.Cel, flagged: cut to its drawing, with offsets, written\n"},
        VerboseCase{"FlaggedFrameAsItsFixedBox", sheetart::kFlaggedFrame, "A\n", {"-O-"},
                    "枠 (1, 1) 6 x 6 ; A.Cel フラグあり : 決まった大きさの箱で切り抜き 書きました\n",
                    "Frame at (1, 1), 6 x 6; A.Cel, flagged: cut as its fixed box, written\n"},
        VerboseCase{"PartnerAloneFlagged", sheetart::kPairPartnerFlagged, "A\n", {"-O-"},
                    "枠 (1, 1) 7 x 7、相方 (10, 1) ; A.Cel 書きました ; A_.Cel フラグあり : "
                    "決まった大きさの箱で切り抜き 書きました\n",
                    "Frame at (1, 1), 7 x 7, partner at (10, 1); A.Cel, written; A_.Cel, flagged: cut as its fixed "
                    "box, written\n"},
        VerboseCase{"EmptyFrame", sheetart::kEmptyFrame, "A\n", {},
                    "枠 (1, 1) 6 x 6 ; A.Cel フラグあり : 絵に合わせて切り抜き、位置を記録 空 (透明な点一つ) 書きました\n",
                    "Frame at (1, 1), 6 x 6; A.Cel, flagged: cut to its drawing, with offsets, empty (one transparent "
                    "pixel), written\n"},
        // The cel's own message comes first, then the frame's line with the
        // same reason.
        VerboseCase{"CelNotWritten", sheetart::kPairAndAFrame, "A\nNODIR\\D\n", {"-O-"},
                    "枠 (1, 1) 7 x 7、相方 (10, 1) ; A.Cel 書きました ; A_.Cel 書きました\n" + kNoDirectoryJa +
                        "枠 (1, 9) 6 x 6 ; NODIR\\D.Cel フラグあり : 決まった大きさの箱で切り抜き 書けません : "
                        "ディレクトリがありません\n",
                    "Frame at (1, 1), 7 x 7, partner at (10, 1); A.Cel, written; A_.Cel, written\n" + kNoDirectoryEn +
                        "Frame at (1, 9), 6 x 6; NODIR\\D.Cel, flagged: cut as its fixed box, not written: its "
                        "directory does not exist.\n",
                    12},
        // Too small: the size rule's own line, then the frame's, which used
        // no name; the next frame takes the first.
        VerboseCase{"TooSmall", R"(
..........
.###......
.#.#......
.###......
..........
.######...
.#....#...
.#.a..#...
.#....#...
.#....#...
.######...
..........
)",
                    "A\n", {},
                    "セルが小さ過ぎます(2=3-1,3-1)\n枠 (1, 1) 3 x 3 : セルには小さ過ぎます\n"
                    "枠 (1, 5) 6 x 6 ; A.Cel 書きました\n",
                    "Too small for a cel (2=3-1,3-1)\nFrame at (1, 1), 3 x 3: too small for a cel\n"
                    "Frame at (1, 5), 6 x 6; A.Cel, written\n"}),
    [](const ::testing::TestParamInfo<VerboseCase>& info) { return std::string(info.param.name); });

// The example set: a frame's line begins a line of its own among the marks,
// which go on below it; without the option the run is as it always was.
TEST(VerboseExampleTest, FrameLinesStandAmongTheProgressMarks) {
  const fs::path example = fs::path(KISSCUT_EXAMPLES) / "doll";
  const std::string begin = MakeLine("SHEET.BMP", "SET.TXT") + Stats(32278, 256, 240, 130);
  const std::string offsets = ", flagged: cut to its drawing, with offsets, written";
  const std::string english =
      "- 006 -\n"
      "Frame at (4, 4), 60 x 122; BODY.Cel" + offsets + "\n" +
      "Frame at (70, 4), 50 x 47, partner at (126, 4); SHIRT.Cel" + offsets + "; SHIRT_.Cel" + offsets + "\n" +
      "Frame at (182, 4), 54 x 37; SHOES.Cel, written\n"
      "++\n"
      "Frame at (70, 60), 50 x 41; SKIRT.Cel" + offsets + "\n" +
      "Frame at (126, 60), 50 x 39; HAT.Cel" + offsets + "\n" +
      "++++\n" + CutText(5, 6, kEn) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "2", 71, 5}}, kEn);
  const std::string japaneseOffsets = " フラグあり : 絵に合わせて切り抜き、位置を記録 書きました";
  const std::string japanese = Sjis(
      "- 006 -\n"
      "枠 (4, 4) 60 x 122 ; BODY.Cel" + japaneseOffsets + "\n" +
      "枠 (70, 4) 50 x 47、相方 (126, 4) ; SHIRT.Cel" + japaneseOffsets + " ; SHIRT_.Cel" + japaneseOffsets + "\n" +
      "枠 (182, 4) 54 x 37 ; SHOES.Cel 書きました\n"
      "++\n"
      "枠 (70, 60) 50 x 41 ; SKIRT.Cel" + japaneseOffsets + "\n" +
      "枠 (126, 60) 50 x 39 ; HAT.Cel" + japaneseOffsets + "\n" +
      "++++\n") + CutText(5, 6) + PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "2", 71, 5}});
  for (const auto& [language, locale, scan] :
       std::vector<std::tuple<Language, std::string, std::string>>{{kJa, "C", japanese}, {kEn, "en_US.UTF-8", english}}) {
    SCOPED_TRACE(locale);
    TempDir verbose, plain;
    fs::copy(example, verbose.path());
    fs::copy(example, plain.path());
    const RunResult said = RunKisscut(verbose.path(), {"--verbose", "SET.TXT"}, {.locale = locale});
    EXPECT_EQ(said.status, 0);
    EXPECT_EQ(said.err, Banner(language) + begin + scan);
    const RunResult quiet = RunKisscut(plain.path(), {"SET.TXT"}, {.locale = locale});
    EXPECT_EQ(quiet.err, Banner(language) + begin + "- 006 -++++++\n" + CutText(5, 6, language) +
                             PairsText({{"SHIRT.Cel", "SHIRT_.Cel", "2", 71, 5}}, language));
    EXPECT_EQ(Files(verbose.path()), Files(plain.path())) << "the option changes no file";
  }
}

}  // namespace
}  // namespace kisscut::test
