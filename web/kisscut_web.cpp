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
// | summary | the number of the summary's and warnings' items kept; each: its text's number in `MessageText` (from `kCutNoFrame` on), the frame it concerns (its index among the frames, -1 for none), x and y of the place it concerns (-1 for none), and its text's first byte and end in the messages' bytes |
//
// A reason is what became of an output, its number in `OutputResult`: 0
// when it was written.
#include "kisscut_web.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  std::vector<const Message*> summary;
  for (const Message& item : messages.items) {
    if (item.text >= kFirstSummaryText) summary.push_back(&item);
  }
  report.Number(static_cast<int64_t>(summary.size()));
  for (const Message* item : summary) {
    for (const int64_t value : {static_cast<int64_t>(item->text), item->about.frame, int64_t{item->about.x},
                                int64_t{item->about.y}, static_cast<int64_t>(item->from), static_cast<int64_t>(item->to)}) {
      report.Number(value);
    }
  }
  return report.bytes();
}

// One run: its files, its host, its inputs, its result and report, and room
// for the name the worker hands over next.
struct Run {
  PageHost host;
  std::vector<Name> inputs;
  Result result;
  std::string report;
  std::string scratch;
};

std::unique_ptr<Run> run = std::make_unique<Run>();

// The scratch's first `size` bytes, UTF-8.
std::string Scratch(size_t size) { return run->scratch.substr(0, size); }

}  // namespace
}  // namespace kisscut::web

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

KISSCUT_EXPORT(kisscut_refuse) void kisscut_refuse(size_t size) { run->host.memory.refused.insert(Scratch(size)); }

KISSCUT_EXPORT(kisscut_convert) int kisscut_convert(int options, int english) {
  const std::vector<kisscut::Name>& inputs = run->inputs;
  if (inputs.empty() || inputs.size() > 2) {
    run->result.fault = kisscut::Fault::kUsage;
    return run->result.status = kisscut::StatusOf(run->result.fault);
  }
  kisscut::Conversion conversion;
  conversion.options = {(options & KISSCUT_FIXED_BOXES) == 0, (options & KISSCUT_CONFIGURATION) != 0};
  conversion.inputs = {inputs[0], inputs.size() == 2 ? std::optional(inputs[1]) : std::nullopt};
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
