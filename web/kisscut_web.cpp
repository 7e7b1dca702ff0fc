// The web page's host: a run of kisscut over the host in memory, reached
// from the page's worker through the C functions of kisscut_web.h, and what
// the run leaves laid out as one report for the worker to read.
//
// All numbers are 32 bits, little-endian; `bytes` is a length and that many
// bytes; a name is `bytes` and its encoding (0 Shift-JIS, 1 UTF-8).
//
// | part | content |
// |---|---|
// | status | the exit status |
// | sheet | 1 when the run asked for the sheet, then the name it asked for and 1 when it was there |
// | messages | standard error's `bytes` as far as kept, the number of stretches, each stretch's end and encoding, the number of bytes left out |
// | outputs | their number; each output written, in order: the name the run gave it, its path, 1 when it is one never written over a file there (the configuration), its bytes |
// | frames | their number; each frame kept: x0, y0, x1, y1, 1 when too small, the partner's offset, its cel and its partner's cel; the number of frames erased as too small left out |
// | a cel | 1 when there is one, then its name, 1 when written, left, top, right, bottom, x and y offsets, 1 when the configuration places it, and where |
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
constexpr size_t kMessagesKept = 1 << 20;
constexpr size_t kErasedFramesKept = 10000;

// The host in memory, keeping of the messages and frames what the page
// shows, and what the report needs that the host in memory does not keep:
// the name the run asked for as its sheet, and each output's name as the
// run gave it and whether it was one never written over a file there.
class PageHost final : public Host {
 public:
  struct SheetAsked {
    bool asked = false;
    Name name;
    bool opened = false;
  };

  struct Output {
    Name name;
    Existing existing;
  };

  MemoryHost memory;
  SheetAsked sheet;
  std::vector<Output> outputs;     // beside memory.written
  uint64_t messagesLeftOut = 0;    // bytes of standard error not kept
  size_t erasedFramesKept = 0;
  uint64_t erasedFramesLeftOut = 0;

  std::unique_ptr<Source> OpenCelNameFile(const Name& name) override { return memory.OpenCelNameFile(name); }

  std::unique_ptr<Source> OpenSheet(const Name& name, bool inSet, bool& notRegular) override {
    std::unique_ptr<Source> source = memory.OpenSheet(name, inSet, notRegular);
    sheet = {true, name, source != nullptr};
    return source;
  }

  std::unique_ptr<Source> OpenInSet(const Name& name) override { return memory.OpenInSet(name); }

  OutputResult WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) override {
    const OutputResult result = memory.WriteOutput(name, file, existing);
    if (result == OutputResult::kWritten) outputs.push_back({name, existing});
    return result;
  }

  void Say(Stream stream, std::span<const Piece> pieces) override {
    if (stream == Stream::kOutput || memory.error.bytes.size() < kMessagesKept) {
      memory.Say(stream, pieces);
      return;
    }
    for (const Piece& piece : pieces) messagesLeftOut += piece.bytes.size();
  }

  void Flush(Stream stream) override { memory.Flush(stream); }

  void FrameDone(const FrameReport& frame) override {
    if (frame.TooSmall && erasedFramesKept == kErasedFramesKept) {
      ++erasedFramesLeftOut;
      return;
    }
    erasedFramesKept += frame.TooSmall;
    memory.FrameDone(frame);
  }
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
  void Cel(const std::optional<CelReport>& cel, int PartnerOffset) {
    Number(cel.has_value());
    if (!cel) return;
    Named(cel->CelName);
    Number(cel->Written);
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

std::string RunReport(int status, const PageHost& host) {
  Report report;
  report.Number(status);
  report.Number(host.sheet.asked);
  if (host.sheet.asked) {
    report.Named(host.sheet.name);
    report.Number(host.sheet.opened);
  }
  const MemoryHost& memory = host.memory;
  report.Bytes(memory.error.bytes);
  report.Number(static_cast<int64_t>(memory.error.stretches.size()));
  for (const auto& [end, encoding] : memory.error.stretches) {
    report.Number(static_cast<int64_t>(end));
    report.Number(static_cast<int64_t>(encoding));
  }
  report.Number(static_cast<int64_t>(host.messagesLeftOut));
  report.Number(static_cast<int64_t>(memory.written.size()));
  for (size_t i = 0; i < memory.written.size(); ++i) {
    report.Named(host.outputs[i].name);
    report.Bytes(memory.written[i]);
    report.Number(host.outputs[i].existing == Existing::kLeave);
    report.Bytes(memory.files.at(memory.written[i]));
  }
  report.Number(static_cast<int64_t>(memory.frames.size()));
  for (const FrameReport& frame : memory.frames) {
    for (const int value : {frame.x0, frame.y0, frame.x1, frame.y1}) report.Number(value);
    report.Number(frame.TooSmall);
    report.Number(frame.PartnerOffset);
    report.Cel(frame.Cel, 0);
    report.Cel(frame.Partner, frame.PartnerOffset);
  }
  report.Number(static_cast<int64_t>(host.erasedFramesLeftOut));
  return report.bytes();
}

// One run: its files, its host, its inputs, its status and report, and room
// for the name the worker hands over next.
struct Run {
  PageHost host;
  std::vector<Name> inputs;
  int status = 0;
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
  if (inputs.empty() || inputs.size() > 2) return run->status = kisscut::kUsage;
  const kisscut::Options chosen{(options & KISSCUT_FIXED_BOXES) == 0, (options & KISSCUT_CONFIGURATION) != 0};
  const kisscut::Inputs given{inputs[0], inputs.size() == 2 ? std::optional(inputs[1]) : std::nullopt};
  const kisscut::Language language = english != 0 ? kisscut::Language::kEnglish : kisscut::Language::kJapanese;
  run->status = kisscut::Convert(chosen, given, run->host, language);
  return run->status;
}

KISSCUT_EXPORT(kisscut_report) size_t kisscut_report() {
  run->report = kisscut::web::RunReport(run->status, run->host);
  return run->report.size();
}

KISSCUT_EXPORT(kisscut_report_bytes) const char* kisscut_report_bytes() { return run->report.data(); }
