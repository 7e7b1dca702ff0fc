// The conversion as data: the result of Convert over the host in memory, its
// frames, outputs and messages, against what the host itself was told; and a
// configuration given, continued or kept as it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support.h"

namespace kisscut {

// Messages as the failures print them: the text's number and the arguments.
void PrintTo(const Message& message, std::ostream* out) {
  *out << "text " << static_cast<int>(message.text) << "(";
  for (const MessageArg& arg : message.args) {
    if (const int64_t* number = std::get_if<int64_t>(&arg)) {
      *out << *number << ",";
    } else {
      *out << '"' << std::get<Name>(arg).bytes << "\",";
    }
  }
  *out << ")";
}

namespace test {
namespace {

using T = MessageText;

const char* Said(OutputResult result) {
  switch (result) {
    case OutputResult::kWritten: return "written";
    case OutputResult::kNoFileName: return "no file name";
    case OutputResult::kNoDirectory: return "no directory";
    case OutputResult::kOutsideSet: return "outside the set";
    case OutputResult::kNotAFile: return "not a file";
    case OutputResult::kReadOnly: return "read-only";
    case OutputResult::kAnInput: return "an input";
    case OutputResult::kWrittenBefore: return "written before";
    case OutputResult::kCannotCreate: return "cannot create";
    case OutputResult::kIncomplete: return "incomplete";
    case OutputResult::kExists: return "exists";
    case OutputResult::kDiskFull: return "disk full";
    case OutputResult::kNameTooLong: return "name too long";
  }
  return "?";
}

std::string Describe(const CelReport& cel) {
  const CelBounds& b = cel.Bounds;
  std::string text = (cel.Flagged ? "flagged " : "") + cel.CelName.bytes + " " + std::to_string(b.left) + "," +
                     std::to_string(b.top) + "-" + std::to_string(b.right) + "," + std::to_string(b.bottom);
  if (b.xOffset != 0 || b.yOffset != 0) text += " offsets " + std::to_string(b.xOffset) + "," + std::to_string(b.yOffset);
  return text + " " + Said(cel.Result);
}

// A frame on one line: its corners, its partner, its cels.
std::string Describe(const FrameReport& frame) {
  std::string text = (frame.TooSmall ? "too small " + std::to_string(frame.ShorterSide) + ": " : "frame ") +
                     std::to_string(frame.x0) + "," + std::to_string(frame.y0) + " to " + std::to_string(frame.x1) +
                     "," + std::to_string(frame.y1);
  if (frame.PartnerOffset != 0) text += " partner " + std::to_string(frame.PartnerOffset);
  if (frame.Cel) text += ": " + Describe(*frame.Cel);
  if (frame.Partner) text += " | " + Describe(*frame.Partner);
  return text;
}

std::vector<std::string> Frames(const Result& result) {
  std::vector<std::string> frames;
  for (const FrameReport& frame : result.frames) frames.push_back(Describe(frame));
  return frames;
}

// Each output as its name, "(kept)" for one never written over a file
// there, and what became of it.
std::vector<std::string> Outputs(const Result& result) {
  std::vector<std::string> outputs;
  for (const OutputReport& output : result.outputs) {
    outputs.push_back(output.name.bytes + (output.existing == Existing::kLeave ? " (kept) " : " ") + Said(output.result));
  }
  return outputs;
}

Message M(MessageText text, std::vector<MessageArg> args = {}, Concern about = {}) {
  return {text, std::move(args), about};
}
MessageArg N(std::string bytes) { return Name{std::move(bytes)}; }

// The messages every run of kPairAndAFrame, a 19 × 16 sheet, begins with.
std::vector<Message> Loaded(std::vector<Message> then) {
  std::vector<Message> messages{M(T::kBanner), M(T::kStart, {N("SHEET.BMP"), N("SET.TXT")}),
                                M(T::kFileSize, {int64_t{1398}}),
                                M(T::kStatistics, {int64_t{256}, int64_t{19}, int64_t{16}, int64_t{20}}),
                                M(T::kProgressHeader, {N("000")})};
  messages.insert(messages.end(), then.begin(), then.end());
  return messages;
}

Conversion Inputs(Language language = kJa) {
  Conversion conversion;
  conversion.inputs.CelNameFile = {"SET.TXT"};
  conversion.inputs.DibName = Name{"SHEET.BMP"};
  conversion.language = language;
  return conversion;
}

// The messages before the summary after the conversion.
std::vector<Message> BeforeSummary(const std::vector<Message>& items) {
  return {items.begin(), std::find_if(items.begin(), items.end(), [](const Message& message) {
            return message.text >= kFirstSummaryText;
          })};
}

// The run over `host`; what it gathered of the messages' text is what the
// host was told.
Result Converted(MemoryHost& host, const Conversion& conversion) {
  Result result = Convert(host, conversion);
  EXPECT_EQ(result.messages.text.bytes, host.error.bytes);
  EXPECT_EQ(result.messages.text.stretches, host.error.stretches);
  EXPECT_EQ(host.output.bytes, "");
  return result;
}

MemoryHost SetOf(std::string_view art, std::string list) {
  MemoryHost host;
  host.files = {{"SET.TXT", std::move(list)}, {"SHEET.BMP", Sheet(art)}};
  return host;
}

class ConvertTest : public ::testing::TestWithParam<Language> {};

// The pair and the flagged frame below it: every frame's place, partner,
// cels and their files, each output, and the messages, the same in either
// language, whose text differs.
TEST_P(ConvertTest, GivesTheFramesOutputsAndMessagesOfThePairAndTheFrame) {
  MemoryHost host = SetOf(sheetart::kPairAndAFrame, "BODY\nHAT\n%COLOURS\n");
  const Result result = Converted(host, Inputs(GetParam()));
  EXPECT_EQ(result.status, kConverted);
  EXPECT_EQ(result.names.PaletteName.bytes, "COLOURS.Kcf");
  EXPECT_EQ(Frames(result), (std::vector<std::string>{
                                "frame 1,1 to 7,7 partner 9: BODY.Cel 3,3-5,4 written | BODY_.Cel 12,3-13,4 written",
                                "frame 1,9 to 6,14: flagged HAT.Cel 4,11-4,11 offsets 3,2 written",
                            }));
  EXPECT_EQ(Outputs(result), (std::vector<std::string>{"BODY.Cel written", "BODY_.Cel written", "HAT.Cel written",
                                                       "COLOURS.Kcf written"}));
  // The summary's items say what they concern: the pair, by its frame and
  // its marker's place, and its text lies where they say.
  const Concern pair{0, 2, 2};
  EXPECT_EQ(result.messages.items,
            Loaded({M(T::kCutFrames, {int64_t{2}, int64_t{3}}),
                    M(T::kPair, {N("BODY.Cel"), N("BODY_.Cel"), N("22"), int64_t{2}, int64_t{2}}, pair), M(T::kListEnd)}));
  const Message& said = result.messages.items.end()[-2];
  EXPECT_EQ(result.messages.text.bytes.substr(said.from, said.to - said.from),
            GetParam() == kJa ? Sjis("BODY.Cel と BODY_.Cel : (2, 2) の色 22 の印で組にしました")
                              : "BODY.Cel and BODY_.Cel, a pair marked in colour 22 at (2, 2)");
  EXPECT_EQ(result.messages.itemsLeftOut + result.messages.bytesLeftOut + result.tooSmallLeftOut, 0u);
  // The command line is the same run: the same messages and files.
  MemoryHost line = SetOf(sheetart::kPairAndAFrame, "BODY\nHAT\n%COLOURS\n");
  EXPECT_EQ(RunInMemory(line, {"SET.TXT", "SHEET.BMP"}, GetParam()), result.status);
  EXPECT_EQ(line.error.bytes, host.error.bytes);
  EXPECT_EQ(line.files, host.files);
}

INSTANTIATE_TEST_SUITE_P(Languages, ConvertTest, ::testing::Values(kJa, kEn),
                         [](const auto& info) { return info.param == kJa ? "Japanese" : "English"; });

// A cel whose file cannot be written: the frame says why, the output too,
// and the message names it.
struct UnwrittenCase {
  std::string name;
  std::string list;
  void (*prepare)(MemoryHost& host);
  std::string first;                  // the first frame, as Describe gives it
  std::string second;                 // and the second
  std::vector<std::string> outputs;   // as Outputs gives them
  std::vector<std::pair<std::string, MessageText>> refused;  // the names the messages give, and why
};

class UnwrittenTest : public ::testing::TestWithParam<UnwrittenCase> {};

TEST_P(UnwrittenTest, FrameAndOutputSayWhy) {
  const UnwrittenCase& c = GetParam();
  MemoryHost host = SetOf(sheetart::kPairAndAFrame, c.list);
  c.prepare(host);
  const Result result = Converted(host, Inputs());
  EXPECT_EQ(result.status, kCelMissing);
  EXPECT_EQ(Frames(result), (std::vector<std::string>{c.first, c.second}));
  EXPECT_EQ(Outputs(result), c.outputs);
  std::vector<Message> refused;
  for (const auto& [name, why] : c.refused) {
    refused.push_back(M(T::kCannotWriteBecause, {N(name)}));
    refused.push_back(M(why, {}));
  }
  EXPECT_EQ(BeforeSummary(result.messages.items), Loaded(refused));
  EXPECT_EQ(host.error.bytes.find('\x01'), std::string::npos);
}

constexpr std::string_view kHat = "frame 1,9 to 6,14: flagged HAT.Cel 4,11-4,11 offsets 3,2 written";

INSTANTIATE_TEST_SUITE_P(
    Reasons, UnwrittenTest,
    ::testing::Values(
        UnwrittenCase{"ReadOnly", "BODY\nHAT\n",
                      [](MemoryHost& host) {
                        host.files["BODY.Cel"] = "old";
                        host.readOnly.insert("BODY.Cel");
                      },
                      "frame 1,1 to 7,7 partner 9: BODY.Cel 3,3-5,4 read-only | BODY_.Cel 12,3-13,4 written",
                      std::string(kHat),
                      {"BODY.Cel read-only", "BODY_.Cel written", "HAT.Cel written", "Kiss.Kcf written"},
                      {{"BODY.Cel", T::kReadOnly}}},
        UnwrittenCase{"ADirectory", "BODY\nHAT\n", [](MemoryHost& host) { host.directories.insert("BODY_.Cel"); },
                      "frame 1,1 to 7,7 partner 9: BODY.Cel 3,3-5,4 written | BODY_.Cel 12,3-13,4 not a file",
                      std::string(kHat),
                      {"BODY.Cel written", "BODY_.Cel not a file", "HAT.Cel written", "Kiss.Kcf written"},
                      {{"BODY_.Cel", T::kNotAFile}}},
        // A name with a control: the message's item holds it as given, the
        // text shows the control escaped.
        UnwrittenCase{"NoDirectory", "NODIR/A\x01\nHAT\n", [](MemoryHost&) {},
                      "frame 1,1 to 7,7 partner 9: NODIR/A\x01.Cel 3,3-5,4 no directory | NODIR/A\x01_.Cel 12,3-13,4 "
                      "no directory",
                      std::string(kHat),
                      {"NODIR/A\x01.Cel no directory", "NODIR/A\x01_.Cel no directory", "HAT.Cel written",
                       "Kiss.Kcf written"},
                      {{"NODIR/A\x01.Cel", T::kNoDirectory}, {"NODIR/A\x01_.Cel", T::kNoDirectory}}},
        UnwrittenCase{"AnInput", "SHEET.BMP\nHAT\n", [](MemoryHost&) {},
                      "frame 1,1 to 7,7 partner 9: SHEET.BMP 3,3-5,4 an input | SHEET_.Cel 12,3-13,4 written",
                      std::string(kHat),
                      {"SHEET.BMP an input", "SHEET_.Cel written", "HAT.Cel written", "Kiss.Kcf written"},
                      {{"SHEET.BMP", T::kAnInput}}},
        UnwrittenCase{"WrittenBefore", "BODY\nbody_\n", [](MemoryHost&) {},
                      "frame 1,1 to 7,7 partner 9: BODY.Cel 3,3-5,4 written | BODY_.Cel 12,3-13,4 written",
                      "frame 1,9 to 6,14: flagged body_.Cel 4,11-4,11 offsets 3,2 written before",
                      {"BODY.Cel written", "BODY_.Cel written", "body_.Cel written before", "Kiss.Kcf written"},
                      {{"body_.Cel", T::kWrittenBefore}}}),
    [](const auto& info) { return info.param.name; });

// A sheet of stray pixels: every frame too small is a frame and a message of
// the result, up to what is asked for; the rest is counted, and the host is
// told everything all the same.
constexpr std::string_view kStrays = R"(
........
.#...#..
........
...#....
........
.#....#.
........
........
)";

TEST(ConvertLimitsTest, FramesTooSmallAndMessagesPastTheLimitsAreCounted) {
  MemoryHost everything = SetOf(kStrays, "A\n");
  const Result all = Converted(everything, Inputs(kEn));
  ASSERT_EQ(all.frames.size(), 5u);
  EXPECT_EQ(Describe(all.frames[0]), "too small 0: 1,1 to 1,1");
  EXPECT_EQ(Describe(all.frames[4]), "too small 0: 6,5 to 6,5");
  // Each frame's message says which frame it concerns; the summary counts them.
  ASSERT_EQ(all.messages.items.size(), 15u);
  EXPECT_EQ(all.messages.items[5],
            M(T::kTooSmall, {int64_t{0}, int64_t{1}, int64_t{1}, int64_t{1}, int64_t{1}}, Concern{0, 1, 1}));
  EXPECT_EQ(all.messages.items[9],
            M(T::kTooSmall, {int64_t{0}, int64_t{6}, int64_t{6}, int64_t{5}, int64_t{5}}, Concern{4, 6, 5}));
  EXPECT_EQ(std::vector<Message>(all.messages.items.begin() + 10, all.messages.items.end()),
            (std::vector<Message>{M(T::kCutNoFrame), M(T::kUnused), M(T::kListName, {N("A.Cel")}), M(T::kUnusedEnd),
                                  M(T::kTooSmallPieces, {int64_t{5}})}));

  MemoryHost host = SetOf(kStrays, "A\n");
  Conversion conversion = Inputs(kEn);
  conversion.gather.tooSmallFrames = 2;
  // The text reaches the limit where the third message too small begins.
  const std::string& whole = all.messages.text.bytes;
  const size_t third = whole.find('\n', whole.find("cel (", whole.find("cel (") + 1)) + 1;
  ASSERT_NE(third, 0u);
  conversion.gather.messageBytes = third;
  const Result some = Convert(host, conversion);
  EXPECT_EQ(host.error.bytes, everything.error.bytes);
  EXPECT_EQ(some.status, all.status);
  EXPECT_EQ(some.frames.size(), 2u);
  EXPECT_EQ(some.tooSmallLeftOut, 3u);
  EXPECT_EQ(some.messages.items, std::vector<Message>(all.messages.items.begin(), all.messages.items.begin() + 7));
  EXPECT_EQ(some.messages.itemsLeftOut, 3u + 5u);
  const std::string& text = some.messages.text.bytes;
  EXPECT_EQ(text, whole.substr(0, third));
  EXPECT_EQ(text.size() + some.messages.bytesLeftOut, all.messages.text.bytes.size());

  MemoryHost console = SetOf(kStrays, "A\n");
  conversion.gather = kGatherNothing;
  const Result none = Convert(console, conversion);
  EXPECT_EQ(console.error.bytes, everything.error.bytes);
  EXPECT_TRUE(none.frames.empty() && none.outputs.empty() && none.messages.items.empty());
  EXPECT_EQ(none.messages.text.bytes, "");
  EXPECT_EQ(none.tooSmallLeftOut + none.messages.itemsLeftOut + none.messages.bytesLeftOut, 0u);
}

// With no sheet given, the list's last `<` line names it; a list that cannot
// be read or names none ends with the usage text, naming the program.
TEST(ConvertInputsTest, TheListNamesTheSheetOrTheUsageIsShown) {
  MemoryHost host = SetOf(sheetart::kTwoFrames, "<OTHER.BMP\nA\n<SHEET.BMP\nB\n");
  Conversion conversion = Inputs();
  conversion.inputs.DibName.reset();
  const Result named = Converted(host, conversion);
  EXPECT_EQ(named.status, kConverted);
  EXPECT_EQ(named.names.DibName.bytes, "SHEET.BMP");
  EXPECT_EQ(Outputs(named), (std::vector<std::string>{"A.Cel written", "B.Cel written", "Kiss.Kcf written"}));

  conversion.program = {"kc"};
  for (const auto& [list, text] : {std::pair<std::string, MessageText>{"A\n", T::kListNamesNoSheet},
                                   std::pair<std::string, MessageText>{"", T::kListCannotBeOpened}}) {
    MemoryHost without;
    if (!list.empty()) without.files["SET.TXT"] = list;
    const Result usage = Converted(without, conversion);
    EXPECT_EQ(usage.status, kUsage);
    EXPECT_EQ(usage.messages.items,
              (std::vector<Message>{M(T::kBanner), M(text, {N("SET.TXT")}), M(T::kUsage, {N("kc")})}));
    EXPECT_TRUE(usage.frames.empty() && usage.outputs.empty());
  }
}

// A sheet or a list that cannot be opened: the status, the messages that
// say so, and neither a frame nor an output.
TEST(ConvertInputsTest, AnInputMissingEndsTheRunWithItsStatus) {
  MemoryHost noSheet;
  noSheet.files["SET.TXT"] = "A\n";
  const Result sheet = Converted(noSheet, Inputs());
  EXPECT_EQ(sheet.status, kCannotOpenSheet);
  EXPECT_EQ(sheet.messages.items,
            (std::vector<Message>{M(T::kBanner), M(T::kStart, {N("SHEET.BMP"), N("SET.TXT")}),
                                  M(T::kSheetCannotBeOpened, {N("SHEET.BMP")})}));
  EXPECT_TRUE(sheet.frames.empty() && sheet.outputs.empty());

  MemoryHost noList = SetOf(sheetart::kPairAndAFrame, "");
  noList.files.erase("SET.TXT");
  const Result list = Converted(noList, Inputs());
  EXPECT_EQ(list.status, kListOrPaletteFailed);
  std::vector<Message> expected = Loaded({});
  expected.back() = M(T::kCannotOpenList, {N("SET.TXT")});
  EXPECT_EQ(list.messages.items, expected);
  EXPECT_TRUE(list.frames.empty() && list.outputs.empty());
}

// The configuration is an output never written over a file there: written,
// or kept with its message.
TEST(ConvertInputsTest, TheConfigurationIsAnOutputThatIsKept) {
  for (const bool there : {false, true}) {
    MemoryHost host = SetOf(sheetart::kTwoFrames, "A\nB\n");
    if (there) host.files["SET.CNF"] = "mine";
    Conversion conversion = Inputs();
    conversion.options.Configuration = true;
    conversion.options.OffsetMode = false;
    const Result result = Converted(host, conversion);
    EXPECT_EQ(result.status, kConverted);
    EXPECT_EQ(Outputs(result), (std::vector<std::string>{"A.Cel written", "B.Cel written", "Kiss.Kcf written",
                                                         there ? "SET.CNF (kept) exists" : "SET.CNF (kept) written"}));
    // What is there is read as a configuration: one that lists no cel.
    const std::vector<Message> before = BeforeSummary(result.messages.items);
    const std::vector<Message> last(before.end() - (there ? 3 : 1), before.end());
    const std::vector<Message> expected =
        there ? std::vector<Message>{M(T::kConfigurationKept, {N("SET.CNF")}),
                                     M(T::kConfigurationLacks, {N("SET.CNF"), N("A.Cel")}),
                                     M(T::kConfigurationLacks, {N("SET.CNF"), N("B.Cel")})}
              : std::vector<Message>{M(T::kProgressHeader, {N("000")})};
    EXPECT_EQ(last, expected);
  }
}

// A configuration arranged by hand, given to continue from: comments, FKiSS
// (some no viewer knows), palettes, `.fix` values, palette groups, `:` set
// lists, the body's partner an object of its own, a cel the sheet does not
// have, a set that goes on on a second line; the sheet has a hat it lacks.
constexpr std::string_view kDressedByHand =
    "; Dressed by hand\r\n"
    ";@EventHandler\r\n"
    ";@ press(#0) altmap(#1) nothing-like-it((\r\n"
    "(19,16)\r\n"
    "[0\r\n"
    "%COLOURS.Kcf\r\n"
    "%ALT.KCF\r\n"
    "#1.20 BODY_.Cel *1 :0 2 ;the sleeves\r\n"
    "; the doll\r\n"
    "#0 body.cel :0 1 2\r\n"
    "#2 SCARF.CEL\r\n"
    "$0 3,3 3,3 8,8\r\n"
    "$1 1,1\r\n"
    " 2,2 3,3\r\n"
    ";@ after the sets\r\n";

Conversion Continuing(std::string_view configuration, Language language = kJa) {
  Conversion conversion = Inputs(language);
  conversion.inputs.configuration = GivenConfiguration{{"SET.CNF"}, std::string(configuration)};
  return conversion;
}

// The hat is added above the configuration's cels as an object of its own,
// where it was drawn, on every set; everything else stays as it was, the
// line of the cel the run did not write is named, and so is the first line
// of the FKiSS kept. No starter configuration is made, asked for or not.
TEST(ContinueTest, AddsTheCelsTheConfigurationLacksAndKeepsTheRest) {
  for (const bool starter : {false, true}) {
    MemoryHost host = SetOf(sheetart::kPairAndAFrame, "BODY\nHAT\n%COLOURS\n");
    Conversion conversion = Continuing(kDressedByHand);
    conversion.options.Configuration = starter;
    const Result result = Converted(host, conversion);
    EXPECT_EQ(result.status, kConverted);
    EXPECT_EQ(Outputs(result), (std::vector<std::string>{"BODY.Cel written", "BODY_.Cel written", "HAT.Cel written",
                                                         "COLOURS.Kcf written"}));
    ASSERT_TRUE(result.configuration);
    EXPECT_EQ(result.configuration->name.bytes, "SET.CNF");
    EXPECT_EQ(result.configuration->line, 0u);
    const std::string set0 = "$0 3,3 3,3 8,8 1,9\r\n";
    std::string sets0;
    for (int set = 2; set < 10; ++set) sets0 += set0;
    // The hat above the first cel; the sets written anew, and the eight
    // the file lacks after its last.
    std::string expected(kDressedByHand);
    expected.insert(expected.find("#1.20 BODY_"), "#3 HAT.Cel\r\n");
    const size_t sets = expected.find("$0 3,3"), after = expected.find(";@ after");
    expected.replace(sets, after - sets, set0 + "$1 1,1 2,2 3,3 1,9\r\n" + sets0);
    EXPECT_EQ(result.configuration->text, expected);
    EXPECT_EQ(BeforeSummary(result.messages.items),
              Loaded({M(T::kConfigurationLineNamesUnwritten, {N("SET.CNF"), int64_t{11}}),
                      M(T::kConfigurationKeepsFkiss, {N("SET.CNF"), int64_t{2}})}));
  }
}

// A configuration that cannot be read is kept as it was given, and a
// message names the line and the reason; one that reads with a cel the run
// did not write names that line. The run ends, however large the file.
TEST(ContinueTest, BadInputEndsWithAMessageNamingTheLine) {
  const std::string two = "#0 BODY.Cel\r\n#1 HAT.Cel\r\n";
  std::string tenThousand;
  for (int object = 0; object < 10000; ++object) tenThousand += "#" + std::to_string(object) + " C.CEL\r\n";
  struct Case {
    std::string name;
    std::string text;
    size_t line;         // 0: it is read
    MessageText reason;  // or the message that names the line
  };
  for (const Case& c : std::vector<Case>{
           {"NotText", "; a\r\n" + std::string("BM\0\0", 4), 2, T::kConfigurationNotText},
           {"LineOf100KB", two + ";" + std::string(100 * 1024, 'x') + "\r\n", 3, T::kConfigurationLineTooLong},
           {"TenThousandObjectsTooFewPositions", tenThousand + "$0 1,1\r\n", 10001, T::kConfigurationTooFewPositions},
           {"TooManyPositions", two + "$0 1,1 2,2 3,3\r\n", 3, T::kConfigurationTooManyPositions},
           {"NegativePosition", two + "$0 1,1\r\n -2,2\r\n", 4, T::kConfigurationNegativePosition},
           {"HugePosition", two + "$0 1,1 99999,2\r\n", 3, T::kConfigurationHugePosition},
           {"BadPositions", two + "$0 1,1 2;2\r\n", 3, T::kConfigurationBadPositions},
           {"BadCel", "#x BODY.Cel\r\n", 1, T::kConfigurationBadCel},
           {"TooManyObjects", "#70000 BODY.Cel\r\n", 1, T::kConfigurationTooManyObjects},
           {"CelNotThere", two + "#2 GONE.CEL\r\n", 0, T::kConfigurationLineNamesUnwritten},
       }) {
    SCOPED_TRACE(c.name);
    MemoryHost host = SetOf(sheetart::kPairAndAFrame, "BODY\nHAT\n%COLOURS\n");
    const Result result = Converted(host, Continuing(c.text));
    ASSERT_TRUE(result.configuration);
    EXPECT_EQ(result.configuration->line, c.line);
    const std::vector<Message> said = BeforeSummary(result.messages.items);
    const Message& last = said.back();
    if (c.line == 0) {
      EXPECT_EQ(result.status, kConverted);
      EXPECT_EQ(last, M(c.reason, {N("SET.CNF"), int64_t{3}}));
      EXPECT_TRUE(result.configuration->text.starts_with("#3 BODY_.Cel\r\n" + two + "#2 GONE.CEL\r\n$0 * * * 3,3\r\n"));
      continue;
    }
    EXPECT_EQ(result.status, kCelMissing);
    EXPECT_EQ(result.configuration->reason, c.reason);
    EXPECT_EQ(result.configuration->text, c.text);
    EXPECT_EQ(*(said.end() - 2),
              M(T::kConfigurationCannotBeRead, {N("SET.CNF"), static_cast<int64_t>(c.line)}));
    EXPECT_EQ(last, M(c.reason));
  }
}

// The message in both languages: the line, then the reason.
TEST(ContinueTest, SaysWhyAConfigurationCannotBeReadInEitherLanguage) {
  for (const auto& [language, said] : std::vector<std::pair<Language, std::string>>{
           {kEn, "The configuration SET.CNF cannot be read and is kept as it was given: line 2: a negative position.\n"},
           // 設定ファイル SET.CNF は読めないので、そのままにします : 2 行目 : 位置が負です
           {kJa, "\x90\xDD\x92\xE8\x83t\x83@\x83" "C\x83\x8B SET.CNF \x82\xCD\x93\xC7\x82\xDF\x82\xC8\x82\xA2\x82\xCC"
                 "\x82\xC5\x81" "A\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC9\x82\xB5\x82\xDC\x82\xB7 : 2 \x8Ds\x96\xDA : "
                 "\x88\xCA\x92u\x82\xAA\x95\x89\x82\xC5\x82\xB7\n"},
       }) {
    MemoryHost host = SetOf(sheetart::kPairAndAFrame, "BODY\nHAT\n%COLOURS\n");
    const Result result = Converted(host, Continuing("#0 BODY.Cel\r\n$0 -1,0\r\n", language));
    EXPECT_TRUE(SplitAtSummary(result.messages.text.bytes).first.ends_with(said)) << result.messages.text.bytes;
  }
}

}  // namespace
}  // namespace test
}  // namespace kisscut
