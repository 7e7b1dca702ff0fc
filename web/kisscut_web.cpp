// The web page's host: a conversion over the host in memory, reached from
// the page's worker through the C functions of kisscut_web.h, and its
// result laid out as one report for the worker to read.
//
// All numbers are 32 bits, little-endian; `bytes` is a length and that many
// bytes; a name is `bytes` and its encoding (0 Shift-JIS, 1 UTF-8).
//
// | part | content |
// |---|---|
// | status | the exit status |
// | sheet | 1 when the run asked for the sheet, then the name it asked for and 1 when it was there |
// | messages | standard error's `bytes` as far as kept, the number of stretches, each stretch's end and encoding, the number of bytes left out |
// | outputs | their number; each output the run wrote or tried to, in order: the name the run gave it, its reason, 1 when it is one never written over a file there (the configuration), and when written its path and its bytes |
// | frames | their number; each frame kept: x0, y0, x1, y1, 1 when too small, the partner's offset, its cel and its partner's cel; the number of frames erased as too small left out |
// | a cel | 1 when there is one, then its name, its reason, left, top, right, bottom, x and y offsets, 1 when the configuration places it, and where |
// | notes | their number; each message kept that concerns a frame kept (the frame it says it concerns, or the first whose cel it names): the frame's index, and where the line it begins starts and ends among the messages' bytes |
// | configuration | 1 when one was given (kisscut_configuration) and the run wrote the palette, then its name as given, the line it cannot be read at (0 when it was read) and its `bytes`: with the cels of the sheet it lacked added, or as given; then the number of messages kept that concern it (why it cannot be read, a line naming a cel not written, a cel left out of it, its FKiSS kept), and where the line each begins starts and ends among the messages' bytes |
//
// A reason is what became of an output, its number in `OutputResult`: 0
// when it was written.
//
// The arrangement's layout, in the same numbers and bytes:
//
// | part | content |
// |---|---|
// | playfield | 1 when the configuration gives its `(w,h)`, then w and h |
// | objects | their number |
// | cels | their number; in the order listed, the first on top: its object, its name's `bytes` and the sets it shows on (bit k for set k) |
// | sets | for each of the ten, in object order: 1 when the object has a position there, then x and y |
#include "kisscut_web.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cnf/cnf.h"
#include "memory/memory.h"
#include "run/run.h"

// The page's build exports each function by its name; a native one, for the
// tests, has them as plain C functions.
#ifdef __wasm__
#define KISSCUT_EXPORT(name) __attribute__((export_name(#name)))
#else
#define KISSCUT_EXPORT(name)
#endif

namespace kisscut::web {
namespace {

// What the page keeps of a run that says a great deal: the messages until
// they reach this many bytes, and this many of the frames erased as too
// small; the rest it counts. A sheet of noise (a photograph saved by
// mistake) gives a message for every other pixel: far more than a page can
// hold or show.
constexpr Gathering kPageGathers{.outputs = true, .frames = true, .tooSmallFrames = 10000, .messageBytes = 1 << 20};

// The host in memory, without a console: the page shows the messages the
// result gathers as far as it keeps them, not the streams, which the host
// in memory would keep whole.
class PageHost final : public Host {
 public:
  MemoryHost memory;

  std::unique_ptr<Source> OpenCelNameFile(const Name& name) override { return memory.OpenCelNameFile(name); }
  std::unique_ptr<Source> OpenSheet(const Name& name, bool inSet, bool& notRegular) override {
    return memory.OpenSheet(name, inSet, notRegular);
  }
  std::unique_ptr<Source> OpenInSet(const Name& name) override { return memory.OpenInSet(name); }
  OutputResult WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) override {
    return memory.WriteOutput(name, file, existing);
  }
  void Say(Stream, std::span<const Piece>) override {}
  void Flush(Stream) override {}
};

// Lays out the report's parts.
class Report {
 public:
  void Number(int64_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>(bits >> shift));
  }
  void Bytes(std::string_view bytes) {
    Number(static_cast<int64_t>(bytes.size()));
    bytes_.append(bytes);
  }
  void Named(const Name& name) {
    Bytes(name.bytes);
    Number(static_cast<int64_t>(name.encoding));
  }
  void Reason(OutputResult result) { Number(static_cast<int64_t>(result)); }
  void Cel(const std::optional<CelReport>& cel, int PartnerOffset) {
    Number(cel.has_value());
    if (!cel) return;
    Named(cel->CelName);
    Reason(cel->Result);
    for (const int value : {cel->Bounds.left, cel->Bounds.top, cel->Bounds.right, cel->Bounds.bottom,
                            cel->Bounds.xOffset, cel->Bounds.yOffset}) {
      Number(value);
    }
    const std::optional<Position> placed = Placed(*cel, PartnerOffset);
    Number(placed.has_value());
    Number(placed ? placed->x : 0);
    Number(placed ? placed->y : 0);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The index of the frame among `frames` a message concerns, if any: the
// one it says it concerns (a frame too small, the summary's and warnings'
// lines), or the first whose cel or partner's cel it names.
class FrameFinder {
 public:
  explicit FrameFinder(const std::vector<FrameReport>& frames) : frames_(frames.size()) {
    for (size_t index = 0; index < frames.size(); ++index) {
      const FrameReport& frame = frames[index];
      for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
        if (*cel) byName_.try_emplace({(*cel)->CelName.bytes, (*cel)->CelName.encoding}, index);
      }
    }
  }

  std::optional<size_t> Find(const Message& message) const {
    if (message.about.frame >= 0 && static_cast<size_t>(message.about.frame) < frames_) {
      return static_cast<size_t>(message.about.frame);
    }
    for (const MessageArg& arg : message.args) {
      const Name* name = std::get_if<Name>(&arg);
      if (name == nullptr) continue;
      if (const auto found = byName_.find({name->bytes, name->encoding}); found != byName_.end()) return found->second;
    }
    return std::nullopt;
  }

 private:
  size_t frames_;
  std::map<std::pair<std::string, Encoding>, size_t> byName_;
};

// Where the line that begins at `start` of `text` ends, its line feed in it.
uint64_t LineEnd(std::string_view text, uint64_t start) {
  const size_t lineEnd = text.find('\n', static_cast<size_t>(start));
  return lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
}

// Every message of `messages` that concerns one of `frames`: the frame, and
// the line the message begins, which may go on in the messages after it (a
// reason why a file was not written). Only what is said from the scan on
// concerns a frame: the messages before it name the run's files, whose
// names a cel may have too.
void Notes(Report& report, const MessageLog& messages, const std::vector<FrameReport>& frames) {
  const FrameFinder finder(frames);
  const std::string_view text = messages.text.bytes;
  struct Note {
    uint64_t frame, start, end;
  };
  std::vector<Note> notes;
  const auto& items = messages.items;
  const auto scan = std::find_if(items.begin(), items.end(),
                                 [](const Message& message) { return message.text == MessageText::kProgressHeader; });
  for (auto item = scan; item < items.end(); ++item) {
    const std::optional<size_t> frame = finder.Find(*item);
    if (!frame) continue;
    // The summary's items of one line (a pair, its next) make one note.
    if (!notes.empty() && notes.back().frame == *frame && item->from < notes.back().end) continue;
    notes.push_back({*frame, item->from, LineEnd(text, item->from)});
  }
  report.Number(static_cast<int64_t>(notes.size()));
  for (const Note& note : notes) {
    for (const uint64_t value : {note.frame, note.start, note.end}) report.Number(static_cast<int64_t>(value));
  }
}

// The messages that concern a configuration given.
constexpr MessageText kConfigurationTexts[] = {MessageText::kConfigurationCannotBeRead,
                                               MessageText::kConfigurationLineNamesUnwritten,
                                               MessageText::kCelLeftOutOfContinued,
                                               MessageText::kConfigurationKeepsFkiss};

// Every message of `messages` that concerns the configuration given: the
// line it begins.
void ConfigurationNotes(Report& report, const MessageLog& messages) {
  const auto concerns = [](const Message& message) {
    return std::find(std::begin(kConfigurationTexts), std::end(kConfigurationTexts), message.text) !=
           std::end(kConfigurationTexts);
  };
  std::vector<uint64_t> starts;
  for (const Message& item : messages.items) {
    if (concerns(item)) starts.push_back(item.from);
  }
  report.Number(static_cast<int64_t>(starts.size()));
  for (const uint64_t start : starts) {
    report.Number(static_cast<int64_t>(start));
    report.Number(static_cast<int64_t>(LineEnd(messages.text.bytes, start)));
  }
}

// The report of `result`, whose written outputs `memory` holds in the order
// they were written. The run asks for its sheet unless it ends with the
// usage text, and the sheet was there unless it could not be opened.
std::string RunReport(const Result& result, const MemoryHost& memory) {
  Report report;
  report.Number(result.status);
  const bool asked = result.fault != Fault::kUsage;
  report.Number(asked);
  if (asked) {
    report.Named(result.names.DibName);
    report.Number(result.fault != Fault::kSheetCannotBeOpened);
  }
  const MessageLog& messages = result.messages;
  report.Bytes(messages.text.bytes);
  report.Number(static_cast<int64_t>(messages.text.stretches.size()));
  for (const auto& [end, encoding] : messages.text.stretches) {
    report.Number(static_cast<int64_t>(end));
    report.Number(static_cast<int64_t>(encoding));
  }
  report.Number(static_cast<int64_t>(messages.bytesLeftOut));
  report.Number(static_cast<int64_t>(result.outputs.size()));
  size_t written = 0;
  for (const OutputReport& output : result.outputs) {
    report.Named(output.name);
    report.Reason(output.result);
    report.Number(output.existing == Existing::kLeave);
    if (output.result != OutputResult::kWritten) continue;
    const std::string& path = memory.written.at(written++);
    report.Bytes(path);
    report.Bytes(memory.files.at(path));
  }
  report.Number(static_cast<int64_t>(result.frames.size()));
  for (const FrameReport& frame : result.frames) {
    for (const int value : {frame.x0, frame.y0, frame.x1, frame.y1}) report.Number(value);
    report.Number(frame.TooSmall);
    report.Number(frame.PartnerOffset);
    report.Cel(frame.Cel, 0);
    report.Cel(frame.Partner, frame.PartnerOffset);
  }
  report.Number(static_cast<int64_t>(result.tooSmallLeftOut));
  Notes(report, messages, result.frames);
  report.Number(result.configuration.has_value());
  if (result.configuration) {
    report.Named(result.configuration->name);
    report.Number(static_cast<int64_t>(result.configuration->line));
    report.Bytes(result.configuration->text);
    ConfigurationNotes(report, messages);
  }
  return report.bytes();
}

// One run: its files, its host, its inputs, its result and report, and room
// for the name the worker hands over next.
struct Run {
  PageHost host;
  std::vector<Name> inputs;
  std::optional<GivenConfiguration> configuration;
  Result result;
  std::string report;
  std::string scratch;
};

std::unique_ptr<Run> run = std::make_unique<Run>();

// The configuration the page arranges, whether there is one (the last
// text read could be), the line its reading stopped at, and the last layout
// or text written.
struct Arranged {
  ConfigurationFile file;
  bool held = false;
  size_t errorLine = 0;
  std::string bytes;
};

Arranged arranged;

std::string ArrangementLayout(const ConfigurationFile& file) {
  Report report;
  report.Number(file.playfield.has_value());
  report.Number(file.playfield ? file.playfield->x : 0);
  report.Number(file.playfield ? file.playfield->y : 0);
  report.Number(static_cast<int64_t>(file.objects));
  report.Number(static_cast<int64_t>(file.cels.size()));
  for (const ConfigurationFile::CelLine& cel : file.cels) {
    report.Number(static_cast<int64_t>(cel.object));
    report.Bytes(cel.CelName.bytes);
    report.Number(cel.sets);
  }
  for (int set = 0; set < kSets; ++set) {
    for (const std::optional<Position>& at : PositionsOn(file, set)) {
      report.Number(at.has_value());
      report.Number(at ? at->x : 0);
      report.Number(at ? at->y : 0);
    }
  }
  return report.bytes();
}

// The scratch's first `size` bytes, UTF-8.
std::string Scratch(size_t size) { return run->scratch.substr(0, size); }

}  // namespace
}  // namespace kisscut::web

using kisscut::web::arranged;
using kisscut::web::run;
using kisscut::web::Scratch;

KISSCUT_EXPORT(kisscut_begin) void kisscut_begin() { run = std::make_unique<kisscut::web::Run>(); }

KISSCUT_EXPORT(kisscut_scratch) char* kisscut_scratch(size_t size) {
  run->scratch.assign(size, '\0');
  return run->scratch.data();
}

KISSCUT_EXPORT(kisscut_file) char* kisscut_file(size_t nameSize, size_t size) {
  std::string& bytes = run->host.memory.files[Scratch(nameSize)];
  bytes.assign(size, '\0');
  return bytes.data();
}

KISSCUT_EXPORT(kisscut_input) void kisscut_input(size_t size) {
  run->inputs.push_back({Scratch(size), kisscut::Encoding::kUtf8});
}

KISSCUT_EXPORT(kisscut_configuration) char* kisscut_configuration(size_t nameSize, size_t size) {
  kisscut::GivenConfiguration& given = run->configuration.emplace();
  given.name = {Scratch(nameSize), kisscut::Encoding::kUtf8};
  given.bytes.assign(size, '\0');
  return given.bytes.data();
}

KISSCUT_EXPORT(kisscut_refuse) void kisscut_refuse(size_t size) { run->host.memory.refused.insert(Scratch(size)); }

KISSCUT_EXPORT(kisscut_convert) int kisscut_convert(int options, int english) {
  const std::vector<kisscut::Name>& inputs = run->inputs;
  if (inputs.empty() || inputs.size() > 2) {
    run->result.fault = kisscut::Fault::kUsage;
    return run->result.status = kisscut::StatusOf(run->result.fault);
  }
  kisscut::Conversion conversion;
  conversion.options = {(options & KISSCUT_FIXED_BOXES) == 0, (options & KISSCUT_CONFIGURATION) != 0};
  conversion.inputs = {inputs[0], inputs.size() == 2 ? std::optional(inputs[1]) : std::nullopt, run->configuration};
  conversion.language = english != 0 ? kisscut::Language::kEnglish : kisscut::Language::kJapanese;
  conversion.gather = kisscut::web::kPageGathers;
  run->result = kisscut::Convert(run->host, conversion);
  return run->result.status;
}

KISSCUT_EXPORT(kisscut_report) size_t kisscut_report() {
  run->report = kisscut::web::RunReport(run->result, run->host.memory);
  return run->report.size();
}

KISSCUT_EXPORT(kisscut_report_bytes) const char* kisscut_report_bytes() { return run->report.data(); }

KISSCUT_EXPORT(kisscut_arrangement_read) int kisscut_arrangement_read(size_t size) {
  const kisscut::ConfigurationError error = kisscut::ReadConfigurationFile(Scratch(size), arranged.file);
  arranged.errorLine = error.line;
  arranged.held = error.reason == kisscut::ConfigurationError::Reason::kNone;
  if (!arranged.held) arranged.file = {};
  return static_cast<int>(error.reason);
}

KISSCUT_EXPORT(kisscut_arrangement_line) size_t kisscut_arrangement_line() { return arranged.errorLine; }

KISSCUT_EXPORT(kisscut_arrangement_layout) size_t kisscut_arrangement_layout() {
  arranged.bytes = arranged.held ? kisscut::web::ArrangementLayout(arranged.file) : "";
  return arranged.bytes.size();
}

KISSCUT_EXPORT(kisscut_arrangement_write) size_t kisscut_arrangement_write() {
  arranged.bytes = arranged.held ? kisscut::WriteConfigurationFile(arranged.file) : "";
  return arranged.bytes.size();
}

KISSCUT_EXPORT(kisscut_arrangement_bytes) const char* kisscut_arrangement_bytes() { return arranged.bytes.data(); }

KISSCUT_EXPORT(kisscut_arrangement_move) int kisscut_arrangement_move(int set, size_t object, int x, int y) {
  return kisscut::MoveObject(arranged.file, set, object, {x, y});
}

KISSCUT_EXPORT(kisscut_arrangement_copy) void kisscut_arrangement_copy(int from, int to) {
  if (arranged.held) kisscut::CopySet(arranged.file, from, to);
}

KISSCUT_EXPORT(kisscut_arrangement_forward) int kisscut_arrangement_forward(size_t object) {
  return kisscut::BringForward(arranged.file, object);
}

KISSCUT_EXPORT(kisscut_arrangement_back) int kisscut_arrangement_back(size_t object) {
  return kisscut::SendBack(arranged.file, object);
}
