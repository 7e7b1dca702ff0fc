// The web page's host, built natively: a run through its C functions
// reports exactly the result of the same conversion over the host in
// memory, each part where the page's worker reads it, with the messages the
// command line gives, and the next run begins afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <tuple>

#include "cnf/cnf.h"
#include "kisscut_web.h"
#include "support.h"

namespace kisscut::test {
namespace {

using sheetart::kPairAndAFrame;

// Reads the report's parts in order, as the worker does.
class ReportReader {
 public:
  explicit ReportReader(std::string_view bytes) : bytes_(bytes) {}
  int Number() {
    EXPECT_LE(at_ + 4, bytes_.size());
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes_[at_ + i])} << (8 * i);
    at_ += 4;
    return static_cast<int>(value);
  }
  std::string Bytes() {
    const auto size = static_cast<size_t>(Number());
    EXPECT_LE(at_ + size, bytes_.size());
    const std::string bytes(bytes_.substr(at_, size));
    at_ += size;
    return bytes;
  }
  Name Named() {
    std::string bytes = Bytes();
    return {std::move(bytes), static_cast<Encoding>(Number())};
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

void Give(const std::string& name, const std::string& bytes) {
  std::memcpy(kisscut_scratch(name.size()), name.data(), name.size());
  std::memcpy(kisscut_file(name.size(), bytes.size()), bytes.data(), bytes.size());
}

// Converts `inputs` (the cel name file, then the sheet, if any) with
// `options` through the page's host; returns the status and the report.
std::pair<int, std::string> RunPage(const std::vector<std::string>& inputs, int options, Language language) {
  for (const std::string& input : inputs) {
    std::memcpy(kisscut_scratch(input.size()), input.data(), input.size());
    kisscut_input(input.size());
  }
  const int status = kisscut_convert(options, language == kEn ? 1 : 0);
  const size_t size = kisscut_report();
  return {status, std::string(kisscut_report_bytes(), size)};
}

// The conversion of the same inputs over `memory`, gathering everything.
Result Converted(MemoryHost& memory, const std::vector<std::string>& inputs, bool configuration, Language language) {
  Conversion conversion;
  conversion.options.Configuration = configuration;
  conversion.inputs.CelNameFile = {inputs[0], Encoding::kUtf8};
  if (inputs.size() == 2) conversion.inputs.DibName = Name{inputs[1], Encoding::kUtf8};
  conversion.language = language;
  return Convert(memory, conversion);
}

int Reason(OutputResult result) { return static_cast<int>(result); }

void ExpectCel(ReportReader& report, const std::optional<CelReport>& cel, int PartnerOffset) {
  ASSERT_EQ(report.Number(), cel.has_value());
  if (!cel) return;
  EXPECT_EQ(report.Named(), cel->CelName);
  EXPECT_EQ(report.Number(), Reason(cel->Result));
  const CelBounds bounds{report.Number(), report.Number(), report.Number(), report.Number(), report.Number(),
                         report.Number()};
  EXPECT_EQ(bounds, cel->Bounds);
  const std::optional<Position> placed = Placed(*cel, PartnerOffset);
  EXPECT_EQ(report.Number(), placed.has_value());
  const int x = report.Number(), y = report.Number();
  if (placed) {
    EXPECT_EQ(std::pair(x, y), std::pair(placed->x, placed->y));
  }
}

// Reads the frames part as `frames` and `leftOut` give it.
void ExpectFrames(ReportReader& report, const std::vector<FrameReport>& frames, uint64_t leftOut) {
  ASSERT_EQ(report.Number(), static_cast<int>(frames.size()));
  for (const FrameReport& frame : frames) {
    const int x0 = report.Number(), y0 = report.Number(), x1 = report.Number(), y1 = report.Number();
    ASSERT_EQ(std::tuple(x0, y0, x1, y1), std::tuple(frame.x0, frame.y0, frame.x1, frame.y1));
    EXPECT_EQ(report.Number(), frame.TooSmall);
    EXPECT_EQ(report.Number(), frame.PartnerOffset);
    ExpectCel(report, frame.Cel, 0);
    ExpectCel(report, frame.Partner, frame.PartnerOffset);
  }
  EXPECT_EQ(report.Number(), static_cast<int>(leftOut));
}

// The first line of `messages` that names `name`.
std::string LineNaming(const std::string& messages, const std::string& name) {
  const size_t at = messages.find(name);
  const size_t begin = messages.rfind('\n', at) + 1;
  return messages.substr(begin, messages.find('\n', at) + 1 - begin);
}

// Reads the notes part: each message beside the frame it concerns, by the
// frame's index and the line of `messages` it begins.
std::vector<std::pair<int, std::string>> Notes(ReportReader& report, const std::string& messages) {
  std::vector<std::pair<int, std::string>> notes;
  for (int n = report.Number(); n > 0; --n) {
    const int frame = report.Number();
    const auto begin = static_cast<size_t>(report.Number());
    const auto end = static_cast<size_t>(report.Number());
    EXPECT_LE(begin, end);
    EXPECT_LE(end, messages.size());
    notes.emplace_back(frame, messages.substr(begin, end - begin));
  }
  return notes;
}

// The report of a run that writes cels, a partner's among them, and a
// palette, and fails to write a cel named like the sheet; its configuration
// written, or kept when a file of its name is there.
TEST(PageReportTest, HoldsTheResultOfTheConversion) {
  const std::map<std::string, std::string> files = {{"SET.TXT", "<SHEET.BMP\nSHIRT\nSHEET.BMP\n"},
                                                     {"SHEET.BMP", Sheet(kPairAndAFrame)}};
  for (const bool kept : {false, true}) {
    for (const Language language : {kJa, kEn}) {
      SCOPED_TRACE(std::string(language == kJa ? "Japanese" : "English") + (kept ? ", configuration kept" : ""));
      std::map<std::string, std::string> given = files;
      if (kept) given["SET.CNF"] = "; mine\n";
      // The page gives its arguments as UTF-8.
      MemoryHost line;
      line.files = given;
      ASSERT_EQ(Main({{"kisscut", Encoding::kUtf8}, {"--cnf", Encoding::kUtf8}, {"SET.TXT", Encoding::kUtf8}}, line,
                     language),
                kCelMissing);
      MemoryHost memory;
      memory.files = given;
      const Result expected = Converted(memory, {"SET.TXT"}, true, language);
      ASSERT_EQ(expected.outputs.size(), 5u);
      ASSERT_EQ(expected.outputs[2].result, OutputResult::kAnInput);
      ASSERT_EQ(expected.outputs[4].result, kept ? OutputResult::kExists : OutputResult::kWritten);

      kisscut_begin();
      for (const auto& [name, bytes] : given) Give(name, bytes);
      const auto [status, bytes] = RunPage({"SET.TXT"}, KISSCUT_CONFIGURATION, language);
      EXPECT_EQ(status, kCelMissing);

      ReportReader report(bytes);
      EXPECT_EQ(report.Number(), kCelMissing);
      ASSERT_EQ(report.Number(), 1) << "the run asked for its sheet";
      EXPECT_EQ(report.Named(), (Name{"SHEET.BMP", Encoding::kShiftJis})) << "named by the list, in its encoding";
      EXPECT_EQ(report.Number(), 1) << "and it was there";
      EXPECT_EQ(report.Bytes(), line.error.bytes) << "the command line's messages";
      ASSERT_EQ(report.Number(), static_cast<int>(line.error.stretches.size()));
      for (const auto& [end, encoding] : line.error.stretches) {
        EXPECT_EQ(report.Number(), static_cast<int>(end));
        EXPECT_EQ(report.Number(), static_cast<int>(encoding));
      }
      EXPECT_EQ(report.Number(), 0) << "no message was left out";
      ASSERT_EQ(report.Number(), static_cast<int>(expected.outputs.size()));
      auto path = memory.written.begin();
      for (const OutputReport& output : expected.outputs) {
        SCOPED_TRACE(output.name.bytes);
        EXPECT_EQ(report.Named(), output.name) << "each output is named as the run named it";
        EXPECT_EQ(report.Number(), Reason(output.result));
        EXPECT_EQ(report.Number(), output.name.bytes == "SET.CNF") << "only the configuration keeps a file there";
        if (output.result != OutputResult::kWritten) continue;
        ASSERT_NE(path, memory.written.end());
        EXPECT_EQ(report.Bytes(), *path);
        EXPECT_EQ(report.Bytes(), line.files.at(*path++)) << "the command line's file";
      }
      EXPECT_EQ(path, memory.written.end());
      ExpectFrames(report, expected.frames, 0);
      // The cel not written beside its frame, not the sheet the run began
      // by naming; a configuration kept, beside the frame of each cel it
      // lacks; the summary's pair beside its first frame.
      std::vector<std::pair<int, std::string>> notes = {{1, CannotWriteText("SHEET.BMP", OutputResult::kAnInput, language)}};
      if (kept) {
        for (const char* cel : {"SHIRT.Cel", "SHIRT_.Cel"}) notes.emplace_back(0, LineNaming(line.error.bytes, cel));
      }
      notes.emplace_back(0, LineNaming(SplitAtSummary(line.error.bytes).second, "SHIRT_.Cel"));
      EXPECT_EQ(Notes(report, line.error.bytes), notes);
      EXPECT_EQ(report.Number(), 0) << "no configuration was given";
      const auto pair = std::find_if(expected.messages.items.begin(), expected.messages.items.end(),
                                     [](const Message& item) { return item.text == MessageText::kPair; });
      ASSERT_NE(pair, expected.messages.items.end());
      EXPECT_EQ(pair->about, (Concern{0, 2, 2}));
      EXPECT_TRUE(report.AtEnd());
    }
  }
}

// A sheet of stray pixels, one on every other pixel of every other row: a
// message for each, which the page keeps until they fill a mebibyte, and a
// frame erased as too small for each, of which it keeps ten thousand. What
// it leaves out it counts.
TEST(PageReportTest, KeepsTheStartOfWhatANoisySheetGives) {
  sheetart::Grid strays = sheetart::Blank(600, 300);
  for (int y = 1; y < 299; y += 2) {
    for (int x = 1; x < 599; x += 2) sheetart::At(strays, x, y) = 5;
  }
  const std::string bmp = sheetart::MakeBmp(strays);
  MemoryHost memory;
  memory.files = {{"SET.TXT", ""}, {"SHEET.BMP", bmp}};
  const Result all = Converted(memory, {"SET.TXT", "SHEET.BMP"}, false, kJa);
  ASSERT_EQ(all.status, kConverted);
  ASSERT_GT(memory.error.bytes.size(), size_t{1} << 20);
  ASSERT_GT(all.frames.size(), 10000u);

  kisscut_begin();
  Give("SET.TXT", "");
  Give("SHEET.BMP", bmp);
  const std::string bytes = RunPage({"SET.TXT", "SHEET.BMP"}, 0, kJa).second;
  ReportReader report(bytes);
  report.Number();
  ASSERT_EQ(report.Number(), 1);
  report.Named();
  report.Number();
  const std::string kept = report.Bytes();
  EXPECT_GE(kept.size(), size_t{1} << 20);
  EXPECT_LT(kept.size(), (size_t{1} << 20) + 100) << "the message that fills the mebibyte is the last kept";
  EXPECT_EQ(kept, memory.error.bytes.substr(0, kept.size()));
  for (int n = report.Number(); n > 0; --n) {
    report.Number();
    report.Number();
  }
  EXPECT_EQ(kept.size() + static_cast<size_t>(report.Number()), memory.error.bytes.size());
  ASSERT_EQ(report.Number(), 1) << "the palette";
  report.Named();
  EXPECT_EQ(report.Number(), Reason(OutputResult::kWritten));
  report.Number();
  report.Bytes();
  report.Bytes();
  const std::vector<FrameReport> first(all.frames.begin(), all.frames.begin() + 10000);
  ExpectFrames(report, first, all.frames.size() - 10000);
  // Each frame kept beside its message, as far as the messages were kept.
  const std::vector<std::pair<int, std::string>> notes = Notes(report, kept);
  ASSERT_GT(notes.size(), 1000u);
  EXPECT_LE(notes.size(), 10000u);
  for (size_t at : {size_t{0}, notes.size() - 1}) {
    const FrameReport& frame = all.frames[at];
    EXPECT_EQ(notes[at], std::pair(static_cast<int>(at), TooSmallText(frame.ShorterSide, frame.x1, frame.x0, frame.y1, frame.y0)));
  }
  EXPECT_EQ(report.Number(), 0) << "no configuration was given";
  EXPECT_TRUE(report.AtEnd());
}

// Reads the report's parts up to the configuration's.
void SkipToConfiguration(ReportReader& report) {
  report.Number();
  if (report.Number() == 1) {
    report.Named();
    report.Number();
  }
  report.Bytes();
  for (int n = report.Number(); n > 0; --n) {
    report.Number();
    report.Number();
  }
  report.Number();
  for (int n = report.Number(); n > 0; --n) {
    report.Named();
    const int reason = report.Number();
    report.Number();
    if (reason != Reason(OutputResult::kWritten)) continue;
    report.Bytes();
    report.Bytes();
  }
  for (int n = report.Number(); n > 0; --n) {
    for (int i = 0; i < 6; ++i) report.Number();
    for (int cel = 0; cel < 2; ++cel) {
      if (report.Number() == 0) continue;
      report.Named();
      for (int i = 0; i < 10; ++i) report.Number();  // the reason, the bounds and offsets, the place
    }
  }
  report.Number();
  for (int n = report.Number(); n > 0; --n) {
    for (int i = 0; i < 3; ++i) report.Number();  // the frame, where its line begins and ends
  }
}

// A configuration given to continue from comes back last, as Convert gives
// it: read, with the cels of the sheet it lacked; or as it was given, with
// the line it cannot be read at; and with the lines of the messages on it.
// The next run has none.
TEST(PageReportTest, EndsWithTheConfigurationContinued) {
  const std::map<std::string, std::string> files = {{"SET.TXT", "BODY\nHAT\n"}, {"SHEET.BMP", Sheet(kPairAndAFrame)}};
  const std::string set = "$0 1,1 3,3 1,9\n";
  const std::string skirt = "$0 1,1 3,3 1,9 2,2\n";
  struct Case {
    std::string given;
    int line;
    std::string text;
    std::vector<std::string> notes;  // the lines of the messages that concern it
  };
  for (const Case& c : std::vector<Case>{
           {"; mine\n#0 BODY.Cel\n$0 1,1\n", 0,
            "; mine\n#2 HAT.Cel\n#1 BODY_.Cel\n#0 BODY.Cel\n" + set + set + set + set + set + set + set + set + set + set,
            {}},
           {"; mine\n$0 -1,1\n", 2, "; mine\n$0 -1,1\n",
            {"The configuration doll.cnf cannot be read and is kept as it was given: line 2: a negative position.\n"}},
           {"#0 BODY.Cel\n#1 BODY_.Cel\n#2 HAT.Cel\n#3 SKIRT.Cel\n" + skirt, 0,
            "#0 BODY.Cel\n#1 BODY_.Cel\n#2 HAT.Cel\n#3 SKIRT.Cel\n" + skirt + skirt + skirt + skirt + skirt + skirt + skirt +
                skirt + skirt + skirt,
            {"Line 4 of the configuration doll.cnf names a cel this run did not write; the line is kept as it is.\n"}},
       }) {
    SCOPED_TRACE(c.given);
    MemoryHost memory;
    memory.files = files;
    Conversion conversion;
    conversion.inputs = {{"SET.TXT", Encoding::kUtf8}, Name{"SHEET.BMP", Encoding::kUtf8},
                         GivenConfiguration{{"doll.cnf", Encoding::kUtf8}, c.given}};
    conversion.language = kEn;
    const Result expected = Convert(memory, conversion);
    ASSERT_TRUE(expected.configuration);
    EXPECT_EQ(expected.configuration->text, c.text);

    kisscut_begin();
    for (const auto& [name, bytes] : files) Give(name, bytes);
    const std::string name = "doll.cnf";
    std::memcpy(kisscut_scratch(name.size()), name.data(), name.size());
    std::memcpy(kisscut_configuration(name.size(), c.given.size()), c.given.data(), c.given.size());
    const auto [status, bytes] = RunPage({"SET.TXT", "SHEET.BMP"}, 0, kEn);
    EXPECT_EQ(status, expected.status);
    ReportReader report(bytes);
    SkipToConfiguration(report);
    ASSERT_EQ(report.Number(), 1);
    EXPECT_EQ(report.Named(), (Name{"doll.cnf", Encoding::kUtf8}));
    EXPECT_EQ(report.Number(), c.line);
    EXPECT_EQ(report.Bytes(), expected.configuration->text);
    std::vector<std::string> notes(static_cast<size_t>(report.Number()));
    for (std::string& note : notes) {
      const auto start = static_cast<size_t>(report.Number());
      note = expected.messages.text.bytes.substr(start, static_cast<size_t>(report.Number()) - start);
    }
    EXPECT_EQ(notes, c.notes);
    EXPECT_TRUE(report.AtEnd());
  }
  kisscut_begin();
  for (const auto& [name, bytes] : files) Give(name, bytes);
  const std::string without = RunPage({"SET.TXT", "SHEET.BMP"}, 0, kEn).second;
  ReportReader report(without);
  SkipToConfiguration(report);
  EXPECT_EQ(report.Number(), 0);
  EXPECT_TRUE(report.AtEnd());
}

// Whatever the names, the page's inputs are names: `-doll.TXT` is a list,
// `--help` too, and a sheet named `--cnf` asks for no configuration. Each
// converts as the command line converts the name written `./` before it.
TEST(PageReportTest, InputsAreNamesNeverOptions) {
  const std::string list = "<SHEET.BMP\nBODY\n";
  const std::string bmp = Sheet(sheetart::kFlaggedFrame);
  struct Case {
    std::map<std::string, std::string> files;
    std::vector<std::string> inputs;
  };
  const std::vector<Case> cases = {
      {{{"-doll.TXT", list}, {"SHEET.BMP", bmp}}, {"-doll.TXT"}},
      {{{"--help", list}, {"SHEET.BMP", bmp}}, {"--help"}},
      {{{"-O-", list}, {"SHEET.BMP", bmp}}, {"-O-"}},
      {{{"SET.TXT", "BODY\n"}, {"--cnf", bmp}}, {"SET.TXT", "--cnf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.back());
    MemoryHost memory;
    memory.files = c.files;
    std::vector<std::string> args;
    for (const std::string& input : c.inputs) args.push_back(input[0] == '-' ? "./" + input : input);
    ASSERT_EQ(RunInMemory(memory, args), kConverted);
    std::string expected = memory.error.bytes;
    for (size_t at; (at = expected.find("./-")) != std::string::npos;) expected.erase(at, 2);

    kisscut_begin();
    for (const auto& [name, bytes] : c.files) Give(name, bytes);
    const auto [status, bytes] = RunPage(c.inputs, 0, kJa);
    EXPECT_EQ(status, kConverted);
    ReportReader report(bytes);
    report.Number();
    ASSERT_EQ(report.Number(), 1);
    report.Named();
    EXPECT_EQ(report.Number(), 1) << "the sheet was found";
    EXPECT_EQ(report.Bytes(), expected);
    for (int n = 2 * report.Number(); n > 0; --n) report.Number();  // each stretch's end and encoding
    EXPECT_EQ(report.Number(), 0);
    ASSERT_EQ(report.Number(), static_cast<int>(memory.written.size())) << "no configuration";
    for (const std::string& path : memory.written) {
      report.Named();
      EXPECT_EQ(report.Number(), Reason(OutputResult::kWritten));
      report.Number();
      EXPECT_EQ(report.Bytes(), path);
      EXPECT_EQ(report.Bytes(), memory.files.at(path));
    }
  }
}

// A path the worker refuses is no output: the cel is not written, with the
// program's message and status, and the rest of the run goes on.
TEST(PageReportTest, RefusedPathsAreNotWritten) {
  kisscut_begin();
  Give("SET.TXT", "<SHEET.BMP\nNUL\n");
  Give("SHEET.BMP", Sheet(sheetart::kFlaggedFrame));
  const std::string refused = "NUL.Cel";
  std::memcpy(kisscut_scratch(refused.size()), refused.data(), refused.size());
  kisscut_refuse(refused.size());
  const auto [status, bytes] = RunPage({"SET.TXT"}, 0, kJa);
  EXPECT_EQ(status, kCelMissing);
  ReportReader report(bytes);
  report.Number();
  report.Number();
  report.Named();
  report.Number();
  EXPECT_NE(report.Bytes().find(CannotWriteText("NUL.Cel", OutputResult::kNoFileName)), std::string::npos);
  for (int n = 2 * report.Number(); n > 0; --n) report.Number();  // each stretch's end and encoding
  report.Number();
  ASSERT_EQ(report.Number(), 2) << "the cel, and the palette";
  EXPECT_EQ(report.Named().bytes, "NUL.Cel");
  EXPECT_EQ(report.Number(), Reason(OutputResult::kNoFileName)) << "as a name the file system cannot hold";
  report.Number();
  EXPECT_EQ(report.Named().bytes, "Kiss.Kcf");
  EXPECT_EQ(report.Number(), Reason(OutputResult::kWritten));
  report.Number();
  EXPECT_EQ(report.Bytes(), "Kiss.Kcf");
}

// Whether the run asked for its sheet, by which name, and whether it was
// there: what the page tells of a list before it converts.
TEST(PageReportTest, SaysWhichSheetTheRunAskedFor) {
  struct Case {
    std::string list;  // none: there is no SET.TXT
    std::vector<std::string> inputs;
    int status;
    std::optional<std::string> asked;  // the name the run asked for
    bool there;
  };
  const std::optional<std::string> none;
  const std::vector<Case> cases = {
      {"<SHEET.BMP\nBODY\n", {"SET.TXT"}, kConverted, "SHEET.BMP", true},
      {"<GONE.BMP\nBODY\n", {"SET.TXT"}, kCannotOpenSheet, "GONE.BMP", false},
      {"BODY\n", {"SET.TXT", "GONE.BMP"}, kCannotOpenSheet, "GONE.BMP", false},
      {"BODY\n", {"SET.TXT"}, kUsage, none, false},
      {"", {"NONE.TXT"}, kUsage, none, false},
      {"", {}, kUsage, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list + (c.inputs.empty() ? "no input" : c.inputs.back()));
    kisscut_begin();
    Give("SET.TXT", c.list);
    Give("SHEET.BMP", Sheet(sheetart::kFlaggedFrame));
    const auto [status, bytes] = RunPage(c.inputs, 0, kJa);
    EXPECT_EQ(status, c.status);
    ReportReader report(bytes);
    EXPECT_EQ(report.Number(), c.status);
    ASSERT_EQ(report.Number(), c.asked.has_value());
    if (!c.asked) continue;
    EXPECT_EQ(report.Named().bytes, *c.asked);
    EXPECT_EQ(report.Number(), c.there);
  }
}

// Beginning anew forgets the last run's files: the list is not there to
// name a sheet, and the run never asks for one.
TEST(PageReportTest, NextRunBeginsWithoutTheLastOnesFiles) {
  kisscut_begin();
  Give("SET.TXT", "<SHEET.BMP\nBODY\n");
  Give("SHEET.BMP", Sheet(sheetart::kFlaggedFrame));
  ASSERT_EQ(RunPage({"SET.TXT"}, 0, kJa).first, kConverted);
  kisscut_begin();
  const auto [status, bytes] = RunPage({"SET.TXT"}, 0, kJa);
  EXPECT_EQ(status, kUsage);
  ReportReader report(bytes);
  EXPECT_EQ(report.Number(), kUsage);
  EXPECT_EQ(report.Number(), 0) << "no sheet was asked for";
  EXPECT_EQ(report.Bytes(), Banner() + ListCannotBeOpenedText("SET.TXT") + UsageText("kisscut"));
}

// ------------------------------------------------------------ the arrangement

// Reads `text` as the arrangement; returns the reason, 0 when read.
int ReadArrangement(const std::string& text) {
  std::memcpy(kisscut_scratch(text.size()), text.data(), text.size());
  return kisscut_arrangement_read(text.size());
}

std::string Written() {
  const size_t size = kisscut_arrangement_write();
  return {kisscut_arrangement_bytes(), size};
}

// A configuration with a comment, FKiSS and a `*` position kept as they
// are: each change through the C functions is the model's, its layout
// where the worker reads it, and a run between changes leaves it.
TEST(PageArrangementTest, ChangesTheConfigurationAsTheModelDoes) {
  const std::string text = "; mine\r\n(30,16)\r\n#1 B.Cel :0 2 ;%t50\r\n#0 A.Cel\r\n;@EventHandler\r\n$0 3,3 *\r\n$2 5,6 7,8\r\n";
  ASSERT_EQ(ReadArrangement(text), 0);
  kisscut_begin();  // a run in between
  ASSERT_EQ(kisscut_arrangement_move(1, 0, 9, 4), 1);
  ASSERT_EQ(kisscut_arrangement_move(1, 2, 9, 4), 0) << "no object 2";
  ASSERT_EQ(kisscut_arrangement_move(1, 0, -1, 4), 0);
  kisscut_arrangement_copy(1, 3);
  ASSERT_EQ(kisscut_arrangement_forward(0), 1);
  ASSERT_EQ(kisscut_arrangement_forward(0), 0) << "on top already";

  ConfigurationFile file;
  ASSERT_EQ(ReadConfigurationFile(text, file).reason, ConfigurationError::Reason::kNone);
  MoveObject(file, 1, 0, {9, 4});
  MoveObject(file, 3, 0, {9, 4});  // the copy of set 1, its `$2` line
  MoveObject(file, 3, 1, {7, 8});
  BringForward(file, 0);
  const std::string written = Written();
  EXPECT_EQ(written, WriteConfigurationFile(file));

  ReportReader layout(std::string_view(kisscut_arrangement_bytes(), kisscut_arrangement_layout()));
  EXPECT_EQ(layout.Number(), 1) << "a playfield given";
  EXPECT_EQ(layout.Number(), 30);
  EXPECT_EQ(layout.Number(), 16);
  EXPECT_EQ(layout.Number(), 2) << "objects";
  ASSERT_EQ(layout.Number(), 2) << "cels";
  for (const auto& [object, name, sets] : {std::tuple(0, "A.Cel", 1023), std::tuple(1, "B.Cel", 0b101)}) {
    EXPECT_EQ(layout.Number(), object);
    EXPECT_EQ(layout.Bytes(), name);
    EXPECT_EQ(layout.Number(), sets) << "the sets it shows on";
  }
  for (int set = 0; set < kSets; ++set) {
    for (const std::optional<Position>& at : PositionsOn(file, set)) {
      SCOPED_TRACE(set);
      EXPECT_EQ(layout.Number(), at.has_value());
      const int x = layout.Number();
      const int y = layout.Number();
      if (at) {
        EXPECT_EQ(std::pair(x, y), std::pair(at->x, at->y));
      }
    }
  }
  EXPECT_TRUE(layout.AtEnd());
  // Read again, the text written is what is arranged.
  ASSERT_EQ(ReadArrangement(written), 0);
  EXPECT_EQ(Written(), written);
}

// A text the model cannot read is named by its reason and line, and leaves
// nothing to arrange.
TEST(PageArrangementTest, NamesTheLineItCannotRead) {
  ASSERT_EQ(ReadArrangement("#0 A.Cel\n$0 1,1\n"), 0);
  EXPECT_EQ(ReadArrangement("#0 A.Cel\n#1 B.Cel\n$0 1,1\n"),
            static_cast<int>(ConfigurationError::Reason::kTooFewPositions));
  EXPECT_EQ(kisscut_arrangement_line(), 3u);
  EXPECT_EQ(kisscut_arrangement_move(0, 0, 1, 1), 0);
  kisscut_arrangement_copy(0, 1);
  EXPECT_EQ(kisscut_arrangement_forward(0), 0);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(kisscut_arrangement_layout(), 0u);
}

}  // namespace
}  // namespace kisscut::test
