// Micro-benchmarks of the passes over pixels, on the benchmark sheets: the
// background exchange, the frame scan, the bounds search and the transfer of
// a paired frame. Each iteration starts from the sheet as loaded; putting the
// pixels back is not timed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cels/cels.h"
#include "image/image.h"
#include "memory/memory.h"
#include "run/run.h"
#include "sheets.h"

namespace {

using kisscut::DibImage;

// A sheet in memory the way the decoder leaves it, bottom row stored first, and
// its pixels as loaded, to start every iteration from.
struct Loaded {
  bench::Sheet sheet;
  DibImage image;
  std::vector<uint8_t> pixels;

  explicit Loaded(const char* name) : sheet(bench::MakeSheet(name)) {
    image.Lx = bench::kWidth;
    image.Ly = bench::kHeight;
    image.ALx = (image.Lx + 3) / 4 * 4;
    image.n_Color = 256;
    const size_t size = static_cast<size_t>(image.ALx) * static_cast<size_t>(image.Ly);
    image.Block.reset(new uint8_t[size]());
    image.RowTable.resize(static_cast<size_t>(image.Ly));
    for (int y = 0; y < image.Ly; ++y) {
      uint8_t* row = image.Block.get() + static_cast<size_t>(image.Ly - 1 - y) * static_cast<size_t>(image.ALx);
      image.RowTable[static_cast<size_t>(y)] = row;
      std::memcpy(row, sheet.pixels[static_cast<size_t>(y)].data(), static_cast<size_t>(image.Lx));
    }
    pixels.assign(image.Block.get(), image.Block.get() + size);
  }
  void Restore() { std::memcpy(image.Block.get(), pixels.data(), pixels.size()); }
  // The sheet as the scan meets it, background exchanged.
  void Normalized() {
    Restore();
    kisscut::NormalizeBackground(image);
  }
  int64_t Pixels() const { return int64_t{image.Lx} * image.Ly; }
};

Loaded& Sheet(const char* name) {
  static Loaded typical("typical");
  static Loaded huge("hugeframe");
  static Loaded empty("empty");
  const std::string_view n(name);
  return n == "typical" ? typical : n == "hugeframe" ? huge : empty;
}

void NormalizeBackground(benchmark::State& state, const char* name) {
  Loaded& loaded = Sheet(name);
  for (auto _ : state) {
    state.PauseTiming();
    loaded.Restore();
    state.ResumeTiming();
    kisscut::NormalizeBackground(loaded.image);
    benchmark::DoNotOptimize(loaded.image.Block.get());
  }
  state.SetItemsProcessed(state.iterations() * loaded.Pixels());
}

// A scan that writes nothing.
class NoCels final : public kisscut::FrameScan {
 public:
  kisscut::Name NextCelName() override { return {"UNUSED.Cel"}; }
  kisscut::OutputResult WriteCel(const kisscut::Name&, std::span<const kisscut::Bytes>) override {
    return kisscut::OutputResult::kWritten;
  }
  void FrameDone(const kisscut::FrameReport&) override {}
  void RowDone(int) override {}
};

// The scan alone: on a sheet with no frames it only looks at pixels.
void ScanFrames(benchmark::State& state, const char* name) {
  Loaded& loaded = Sheet(name);
  loaded.Normalized();
  NoCels scan;
  for (auto _ : state) kisscut::ScanFrames(loaded.image, true, scan);
  state.SetItemsProcessed(state.iterations() * loaded.Pixels());
}

// The whole conversion in memory, the sheet's file and list given as bytes
// and every output kept: the core's own time, without a disk.
void ConvertInMemory(benchmark::State& state, const char* name) {
  const Loaded& loaded = Sheet(name);
  const std::string bmp = sheetart::MakeBmp(loaded.sheet.pixels);
  for (auto _ : state) {
    state.PauseTiming();
    kisscut::MemoryHost host;
    host.files = {{"SHEET.BMP", bmp}, {"SET.TXT", loaded.sheet.list}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(kisscut::Main({{"kisscut"}, {"SET.TXT"}, {"SHEET.BMP"}}, host, kisscut::Language::kJapanese));
  }
  state.SetItemsProcessed(state.iterations() * loaded.Pixels());
}

// Bounds of every frame of the sheet; items are the pixels of the content areas.
void ChooseBounds(benchmark::State& state, const char* name) {
  Loaded& loaded = Sheet(name);
  loaded.Normalized();
  int64_t area = 0;
  for (const bench::Frame& f : loaded.sheet.frames) area += int64_t{f.x1 - f.x0 - 2} * (f.y1 - f.y0 - 2);
  for (auto _ : state) {
    for (const bench::Frame& f : loaded.sheet.frames) {
      benchmark::DoNotOptimize(kisscut::ChooseBounds(loaded.image, true, f.x0, f.y0, f.x1, f.y1));
    }
  }
  state.SetItemsProcessed(state.iterations() * area);
}

// Pairing and transfer of every paired frame; items are the pixels moved over.
void PairFrames(benchmark::State& state, const char* name) {
  Loaded& loaded = Sheet(name);
  int64_t area = 0;
  for (const bench::Frame& f : loaded.sheet.frames) {
    if (f.partner != 0) area += int64_t{f.x1 - f.x0 - 2} * (f.y1 - f.y0 - 2);
  }
  for (auto _ : state) {
    state.PauseTiming();
    loaded.Normalized();
    state.ResumeTiming();
    for (const bench::Frame& f : loaded.sheet.frames) {
      if (f.partner != 0) benchmark::DoNotOptimize(kisscut::PairFrames(loaded.image, f.x0, f.y0, f.x1, f.y1));
    }
  }
  state.SetItemsProcessed(state.iterations() * area);
}

BENCHMARK_CAPTURE(NormalizeBackground, typical, "typical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScanFrames, empty, "empty")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ConvertInMemory, typical, "typical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChooseBounds, typical, "typical")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ChooseBounds, hugeframe, "hugeframe")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PairFrames, typical, "typical")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
