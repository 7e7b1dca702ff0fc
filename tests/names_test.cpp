// The cel name file reader and the name helpers.
#include <gtest/gtest.h>

#include "names/names.h"
#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

struct ExtCase {
  std::string name;
  std::string ext;
  std::string expected;
};

class AddDefaultExtTest : public ::testing::TestWithParam<ExtCase> {};

TEST_P(AddDefaultExtTest, AppendsOnlyWhenTheFileNamePartHasNoDot) {
  Name name{GetParam().name};
  AddDefaultExt(name, GetParam().ext);
  EXPECT_EQ(name.bytes, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, AddDefaultExtTest,
    ::testing::Values(ExtCase{"BODY", ".Cel", "BODY.Cel"}, ExtCase{"ARM.CL2", ".Cel", "ARM.CL2"},
                      ExtCase{"PICS\\SHEET", ".DIB", "PICS\\SHEET.DIB"},
                      ExtCase{"PICS.V2\\SHEET", ".DIB", "PICS.V2\\SHEET.DIB"},
                      ExtCase{"PICS.V2/SHEET", ".DIB", "PICS.V2/SHEET.DIB"}, ExtCase{"C:A.B", ".DIB", "C:A.B"},
                      ExtCase{"", ".Kcf", ".Kcf"}, ExtCase{".X", ".Cel", ".X"},
                      ExtCase{"  BODY ", ".Cel", "  BODY .Cel"},
                      // 0x95 0x5C is one character: its second byte is no separator.
                      ExtCase{"A.B\x95\x5C" "C", ".Cel", "A.B\x95\x5C" "C"},
                      // A lead byte takes the byte after it, even a '.'.
                      ExtCase{"\x81.ABC", ".Cel", "\x81.ABC.Cel"}, ExtCase{"AB\x81", ".Cel", "AB\x81.Cel"}));

struct FoldCase {
  std::string name;
  std::string text;
  Encoding encoding;
  std::string folded;
};

class FoldAsciiCaseTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldAsciiCaseTest, FoldsOnlyLettersThatAreCharactersOfTheirOwn) {
  EXPECT_EQ(FoldAsciiCase(GetParam().text, GetParam().encoding), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FoldAsciiCaseTest,
    ::testing::Values(FoldCase{"Ascii", "Body.CEL", Encoding::kShiftJis, "body.cel"},
                      // イ is 0x83 0x43, ツ 0x83 0x63: the second byte stays.
                      FoldCase{"ShiftJisSecondBytes", "\x83\x43\x83\x63X", Encoding::kShiftJis, "\x83\x43\x83\x63x"},
                      FoldCase{"ShiftJisLeadByteLast", "A\x83", Encoding::kShiftJis, "a\x83"},
                      // UTF-8 has no ASCII byte inside a character: after ツ (E3 83 84) C is a letter.
                      FoldCase{"Utf8", "\xE3\x83\x84" "C", Encoding::kUtf8, "\xE3\x83\x84" "c"},
                      FoldCase{"NotEveryLetter", "\xC4\xE4", Encoding::kUtf8, "\xC4\xE4"}),
    [](const auto& info) { return info.param.name; });

struct EscapeCase {
  std::string name;
  std::string text;
  Encoding encoding;
  std::string shown;  // empty: the name shows as it is
};

class EscapeControlsTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlsTest, EscapesWhatWouldSteerTheTerminal) {
  std::string shown;
  const bool escaped = EscapeControls(GetParam().text, GetParam().encoding, shown);
  EXPECT_EQ(escaped ? shown : "", GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EscapeControlsTest,
    ::testing::Values(
        EscapeCase{"Printable", "BODY (2).Cel", Encoding::kShiftJis, ""},
        EscapeCase{"TabAndUnitSeparator", "A\tB\x1F", Encoding::kUtf8, "A\\x09B\\x1F"},
        EscapeCase{"Utf8Text", "\xE3\x83\x84\xC3\xA4", Encoding::kUtf8, ""},
        EscapeCase{"Utf8C1AtBothEnds", "\xC2\x80" "A\xC2\x9F", Encoding::kUtf8, "\\x80A\\x9F"},
        EscapeCase{"Utf8EveryBidiControl", "\xE2\x80\xAA\xE2\x80\xAE\xE2\x81\xA6\xE2\x81\xA9", Encoding::kUtf8,
                   "\\u202A\\u202E\\u2066\\u2069"},
        // U+2029 and U+202F, beside them, are no controls.
        EscapeCase{"Utf8BesideTheBidiControls", "\xE2\x80\xA9\xE2\x80\xAF", Encoding::kUtf8, ""},
        EscapeCase{"Utf8ByteThatBeginsNoCharacter", "A\x9B" "B", Encoding::kUtf8, "A\\x9BB"},
        // ム (0x83 0x80), ケ (0x83 0x50) and 表 (0x95 0x5C): second bytes, no controls.
        EscapeCase{"ShiftJisSecondBytes", "\x83\x80\x83\x50\x95\x5C", Encoding::kShiftJis, ""},
        EscapeCase{"ShiftJisLeadByteBeforeAControl", "\x83\x1B" "A", Encoding::kShiftJis, "\\x83\\x1BA"},
        EscapeCase{"ShiftJisLeadByteLast", "A\x9B", Encoding::kShiftJis, "A\\x9B"},
        EscapeCase{"ShiftJisLeadByteBeforeABlank", "\xE0 ", Encoding::kShiftJis, ""},
        // What a UTF-8 terminal reads as U+202E and as U+009B, even where
        // it begins inside a Shift-JIS character (0x82 0xC2, then 0x9B 0x4A).
        EscapeCase{"Utf8ControlInAShiftJisName", "A\xE2\x80\xAE" "B", Encoding::kShiftJis, "A\\xE2\\x80\\xAEB"},
        EscapeCase{"Utf8ControlAcrossShiftJisCharacters", "\x82\xC2\x9B\x4A" "B", Encoding::kShiftJis,
                   "\\x82\\xC2\\x9B\\x4AB"}),
    [](const auto& info) { return info.param.name; });

struct ListCase {
  std::string name;
  std::string text;
  std::vector<std::string> celNames;  // handed out before the automatic names
  std::string paletteName = "Kiss.Kcf";
  std::string dibName = {};
};

class NextCelNameTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(NextCelNameTest, HandsOutTheNamesThenAutomaticOnes) {
  // The file's bytes read as the run reads them, in pieces.
  std::string_view bytes = GetParam().text;
  std::string text;
  ASSERT_TRUE(ReadCelNameText(
      [&bytes](char* data, size_t size) {
        const size_t got = bytes.copy(data, size);
        bytes.remove_prefix(got);
        return got;
      },
      text));
  RunNames names{.CelNameFile = {"SET.TXT"}};
  CelNameList list = OpenCelNameFile(text, names);
  Name CelName;
  for (const std::string& expected : GetParam().celNames) {
    EXPECT_TRUE(NextCelName(list, names, CelName));
    EXPECT_EQ(CelName.bytes, expected);
  }
  for (const char* automatic : {"Kiss0000.Cel", "Kiss0001.Cel"}) {
    EXPECT_FALSE(NextCelName(list, names, CelName));
    EXPECT_EQ(CelName.bytes, automatic);
  }
  EXPECT_EQ(names.PaletteName.bytes, GetParam().paletteName);
  EXPECT_EQ(names.DibName.bytes, GetParam().dibName);
}

const std::string k78(78, 'x');

INSTANTIATE_TEST_SUITE_P(
    Lists, NextCelNameTest,
    ::testing::Values(
        ListCase{"CommentsPaletteAndNames", "# body\n%SET1\nBODY\nARM.CL2\n", {"BODY.Cel", "ARM.CL2"}, "SET1.Kcf"},
        ListCase{"LaterLinesOverride", "%A\n<X\n%B\n<PICS\\SHEET\n", {}, "B.Kcf", "PICS\\SHEET.DIB"},
        ListCase{"BlankAfterMarkerKept", "% SET1\n", {}, " SET1.Kcf"},
        ListCase{"MarkersAlone", "%\n<\n", {}, ".Kcf", ".DIB"},
        ListCase{"WhiteSpaceIsPartOfACelName", "  BODY\r\nBODY \n\t#not a name\n \n", {"  BODY.Cel", "BODY .Cel"}},
        ListCase{"CarriageReturnsDroppedAnywhere", "BO\rDY\r\n", {"BODY.Cel"}},
        ListCase{"LastLineWithoutLineFeed", "BODY\nARM", {"BODY.Cel", "ARM.Cel"}},
        ListCase{"CtrlZEndsTheFile", "BODY\n\x1a" "ARM\n", {"BODY.Cel"}},
        ListCase{"NulEndsTheLinesText", std::string("BO\0DY\nARM\n", 10), {"BO.Cel", "ARM.Cel"}},
        // 100 bytes: the first 79 are a comment, the other 21 a line of their own.
        ListCase{"LongCommentSplits", "#" + k78 + "TAIL567890123456789012\n", {"TAIL567890123456789012.Cel"}},
        ListCase{"LongCommentTailMayBeAComment", "#" + k78 + "  #TAIL\n", {}},
        // 79 bytes before the line feed: one entry, then the line feed alone.
        ListCase{"Exactly79Bytes", std::string(79, 'B') + "\nARM\n", {std::string(79, 'B') + ".Cel", "ARM.Cel"}},
        // A double-byte character split between two reads.
        ListCase{"SplitDoubleByte", std::string(78, 'A') + "\x95\x5C\n",
                 {std::string(78, 'A') + "\x95.Cel", "\\.Cel"}},
        ListCase{"Empty", "", {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kisscut::test
