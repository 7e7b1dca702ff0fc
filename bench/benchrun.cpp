// Measures kisscut on the benchmark sheets against the I/O floor and prints
// the table, as Markdown, with the targets it is held to.
//
// For every sheet: kisscut converts in a directory where its outputs already
// exist (a re-run); the floor is `split -n N` of the same sheet into N pieces
// that already exist, N being the number of files kisscut writes. The two are
// timed in pairs, alternating which goes first, and the medians reported.
// Peak memory is the largest maximum resident set of kisscut's timed runs;
// CPU work is callgrind's instruction count for one whole run. Then the peak
// memory of kisscut on each PNG sheet, against the sheet's picture.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sheets.h"

namespace fs = std::filesystem;

namespace {

// Messages are converted for a UTF-8 terminal, as most users' are.
constexpr const char* kLocale = "LC_ALL=C.UTF-8";

struct Outcome {
  int status = -1;
  double seconds = 0;
  long maxRssKiB = 0;
};

// Runs `argv` in `dir` with standard error going to `errPath`; the clock
// covers the child from fork to its end.
Outcome Run(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& errPath) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  Outcome outcome;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    putenv(const_cast<char*>(kLocale));
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child > 0 && wait4(child, &status, 0, &usage) == child) {
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.maxRssKiB = usage.ru_maxrss;
  }
  close(err);
  close(null);
  return outcome;
}

// Files are read in small pieces: a child's peak memory includes whatever
// this process had resident when it forked, so this one stays small.
std::string ReadStart(const fs::path& path, size_t size) {
  std::string bytes(size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// FNV-1a, to tell at a glance whether two builds wrote the same bytes.
uint64_t Digest(uint64_t hash, std::string_view bytes) {
  for (char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
  return hash;
}

uint64_t DigestFile(uint64_t hash, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    hash = Digest(hash, std::string_view(buffer, static_cast<size_t>(in.gcount())));
  }
  return hash;
}

// What a run left in the sheet's directory: every file but the inputs.
struct Outputs {
  size_t files = 0;
  uintmax_t bytes = 0;
  uint64_t digest = 0xCBF29CE484222325u;
};

Outputs Collect(const fs::path& dir, const fs::path& errPath) {
  std::map<std::string, fs::path> byName;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "SHEET.BMP" && name != "SET.TXT") byName[name] = entry.path();
  }
  Outputs outputs;
  for (const auto& [name, path] : byName) {
    ++outputs.files;
    outputs.bytes += fs::file_size(path);
    outputs.digest = DigestFile(Digest(outputs.digest, name), path);
  }
  outputs.digest = DigestFile(outputs.digest, errPath);
  return outputs;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Instructions of one whole run of `command` in `dir`, from callgrind's
// totals line, when it ends with `status`.
std::optional<double> Instructions(const std::vector<std::string>& command, const fs::path& dir, const fs::path& work,
                                   int status = 0) {
  const fs::path out = work / "callgrind.out";
  std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.string()};
  args.insert(args.end(), command.begin(), command.end());
  const Outcome run = Run(args, dir, work / "callgrind.err");
  if (run.status != status) return std::nullopt;
  std::ifstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("totals:")) return std::stod(line.substr(7));
  }
  return std::nullopt;
}

struct Row {
  std::string name;
  long pixels = 0;
  uintmax_t sheetBytes = 0;
  Outputs outputs;
  double kisscut = 0;  // seconds, median
  double floor = 0;    // seconds, median
  double ratio = 0;    // median of the pairs' ratios
  long peakKiB = 0;
  std::optional<double> perPixel;
};

int16_t Le16(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

std::optional<Row> Measure(const std::string& kisscut, const fs::path& sheets, const std::string& name, int pairs) {
  const fs::path dir = sheets / name;
  const fs::path floorDir = sheets / (name + ".floor");
  const fs::path work = sheets / (name + ".work");
  fs::create_directories(floorDir);
  fs::create_directories(work);
  Row row;
  row.name = name;
  const std::string header = ReadStart(dir / "SHEET.BMP", 26);
  row.pixels = static_cast<long>(Le16(header, 18)) * std::abs(Le16(header, 22));
  row.sheetBytes = fs::file_size(dir / "SHEET.BMP");

  // The first run creates the outputs; every timed run is a re-run. The
  // stray pixels' messages are timed going to /dev/null, the rest to a file.
  const std::vector<std::string> cut{kisscut, "SET.TXT", "SHEET.BMP"};
  const fs::path cutErr = work / "kisscut.err";
  const fs::path timedErr = name == "strays" ? fs::path("/dev/null") : cutErr;
  if (const Outcome first = Run(cut, dir, cutErr); first.status != 0) {
    std::fprintf(stderr, "%s: kisscut ended with status %d\n", name.c_str(), first.status);
    return std::nullopt;
  }
  row.outputs = Collect(dir, cutErr);
  if (row.outputs.bytes > row.sheetBytes) {
    std::fprintf(stderr, "%s: kisscut writes more than the sheet holds; the floor is too low\n", name.c_str());
  }
  for (const auto& entry : fs::directory_iterator(floorDir)) fs::remove(entry.path());
  const std::vector<std::string> split{"split", "-n", std::to_string(row.outputs.files), (dir / "SHEET.BMP").string()};
  const fs::path splitErr = work / "split.err";
  if (Run(split, floorDir, splitErr).status != 0) {
    std::fprintf(stderr, "%s: split failed\n", name.c_str());
    return std::nullopt;
  }

  std::vector<double> cutTimes, floorTimes, ratios;
  for (int i = 0; i < pairs; ++i) {
    Outcome a, b;
    if (i % 2 == 0) {
      a = Run(cut, dir, timedErr);
      b = Run(split, floorDir, splitErr);
    } else {
      b = Run(split, floorDir, splitErr);
      a = Run(cut, dir, timedErr);
    }
    cutTimes.push_back(a.seconds);
    floorTimes.push_back(b.seconds);
    ratios.push_back(a.seconds / b.seconds);
    row.peakKiB = std::max(row.peakKiB, a.maxRssKiB);
  }
  row.kisscut = Median(cutTimes);
  row.floor = Median(floorTimes);
  row.ratio = Median(ratios);
  if (const auto instructions = Instructions({kisscut, "SET.TXT", "SHEET.BMP"}, dir, work)) {
    row.perPixel = *instructions / row.pixels;
  }
  return row;
}

std::string FirstLine(const std::string& command) {
  std::string line;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, pipe)) line = buffer;
    pclose(pipe);
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

void PrintMachine() {
  utsname host{};
  uname(&host);
  std::string cpu = FirstLine("grep -m1 'model name' /proc/cpuinfo");
  cpu = cpu.substr(std::min(cpu.find(':') + 2, cpu.size()));
  std::printf("Machine: %s, %u logical CPUs (shared), Linux %s, %s; kisscut built %s\n\n", cpu.c_str(),
              std::thread::hardware_concurrency(), host.release, KISSCUT_COMPILER, KISSCUT_BUILD);
}

constexpr double kMiB = 1024.0 * 1024.0;

void PrintTable(const std::vector<Row>& rows) {
  std::printf("| sheet | files | MiB written | kisscut ms | floor ms | ratio | peak MiB | sheet MiB | instr/pixel | outputs |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|---|\n");
  for (const Row& r : rows) {
    char perPixel[32] = "-";
    if (r.perPixel) std::snprintf(perPixel, sizeof perPixel, "%.2f", *r.perPixel);
    std::printf("| %s | %zu | %.1f | %.1f | %.1f | %.2f | %.1f | %.1f | %s | %016llx |\n", r.name.c_str(),
                r.outputs.files, static_cast<double>(r.outputs.bytes) / kMiB, r.kisscut * 1000, r.floor * 1000, r.ratio, r.peakKiB / 1024.0, r.sheetBytes / kMiB, perPixel,
                static_cast<unsigned long long>(r.outputs.digest));
  }
}

void PrintTargets(const std::vector<Row>& rows) {
  const Row& typical = rows.front();
  const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
  std::printf("\nTargets:\n");
  std::printf("- typical wall time <= 1.25 x floor: %.2f, %s\n", typical.ratio, verdict(typical.ratio <= 1.25));
  if (typical.perPixel) {
    std::printf("- typical <= 6 instructions per pixel: %.2f, %s\n", *typical.perPixel,
                verdict(*typical.perPixel <= 6));
  }
  for (const Row& r : rows) {
    const double limit = static_cast<double>(r.sheetBytes) + 4 * kMiB;
    std::printf("- %s peak memory <= sheet + 4 MiB (%.1f MiB): %.1f MiB, %s\n", r.name.c_str(), limit / kMiB,
                r.peakKiB / 1024.0, verdict(r.peakKiB * 1024.0 <= limit));
  }
  const Row& strays = rows.back();
  std::printf("- strays, messages to /dev/null, wall time <= 1 s: %.2f s, %s\n", strays.kisscut,
              verdict(strays.kisscut <= 1));
  if (!typical.perPixel) return;
  // The dense sheet's hundreds of thousands of messages have no target of
  // their own in instructions.
  for (const Row& r : rows) {
    if (&r == &typical || &r == &strays || r.name == "dense" || !r.perPixel) continue;
    std::printf("- %s <= 3 x typical instructions per pixel (%.2f): %.2f, %s\n", r.name.c_str(),
                3 * *typical.perPixel, *r.perPixel, verdict(*r.perPixel <= 3 * *typical.perPixel));
  }
}

// ---------------------------------------------------------------- PNG sheets

struct PngRow {
  std::string name;
  uintmax_t fileBytes = 0;
  uint64_t pictureBytes = 0;  // the sheet's picture as kisscut holds it: ALx × Ly bytes, or 4 a pixel in full colour
  int status = -1;
  double seconds = 0;  // median
  long peakKiB = 0;
  std::optional<double> instructions;        // of a whole kisscut run
  std::optional<double> reading;             // of those, the PNG's reading: less those of the run on its BMP twin
  std::optional<double> libpngInstructions;  // of libpng's decode
};

uint32_t Be32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The BMP sheet each PNG sheet of a sheet's picture was saved from.
std::string BmpTwin(const std::string& png) {
  if (png == "png-widest") return "strays";
  if (png == "png-typical" || png == "png-interlaced" || png == "png-rgb" || png == "png-deflated") return "typical";
  return "";
}

// The sheets of more than 256 colours, held four bytes a pixel.
bool FullColourSheet(const std::string& name) { return name == "png-rgba" || name == "bmp-32"; }

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

PngRow MeasurePng(const std::string& kisscut, const std::string& libpng, const fs::path& sheets, const std::string& name,
                  int runs, const std::vector<Row>& bmpRows) {
  const fs::path dir = sheets / name;
  PngRow row;
  row.name = name;
  const bool bmp = fs::exists(dir / "SHEET.BMP");
  const std::string file = bmp ? "SHEET.BMP" : "SHEET.PNG";
  row.fileBytes = fs::file_size(dir / file);
  const std::string header = ReadStart(dir / file, 26);
  const uint64_t width = bmp ? Le32(header, 18) : Be32(header, 16);
  const uint64_t height = bmp ? Le32(header, 22) : Be32(header, 20);
  row.pictureBytes = FullColourSheet(name) ? 4 * width * height : (width + 3) / 4 * 4 * height;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Outcome run = Run({kisscut, "SET.TXT", file}, dir, sheets / (name + ".err"));
    row.status = run.status;
    times.push_back(run.seconds);
    row.peakKiB = std::max(row.peakKiB, run.maxRssKiB);
  }
  row.seconds = Median(times);
  const fs::path work = sheets / (name + ".work");
  fs::create_directories(work);
  row.instructions = Instructions({kisscut, "SET.TXT", file}, dir, work, row.status);
  for (const Row& bmp : bmpRows) {
    if (bmp.name == BmpTwin(name) && bmp.perPixel && row.instructions) {
      row.reading = *row.instructions - *bmp.perPixel * static_cast<double>(bmp.pixels);
    }
  }
  if (!bmp) row.libpngInstructions = Instructions({libpng, "SHEET.PNG"}, dir, work, row.status == 0 ? 0 : 1);
  return row;
}

std::string Millions(const std::optional<double>& count) {
  return count ? std::to_string(static_cast<long>(*count / 1e6 + 0.5)) : "";
}

void PrintPngTable(const std::vector<PngRow>& rows) {
  std::printf("\nPNG sheets (the targets: peak memory <= the sheet's picture, ALx x Ly bytes or 4 a pixel in full colour, + 4 MiB; an indexed PNG's\n"
              "reading <= 1.25 x libpng's decode):\n\n");
  std::printf("| sheet | file MiB | picture MiB | status | kisscut ms | peak MiB | limit MiB | | kisscut M instr | "
              "reading M | libpng M | reading / libpng |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|---|--:|--:|--:|--:|\n");
  for (const PngRow& r : rows) {
    const double limit = static_cast<double>(r.pictureBytes) + 4 * kMiB;
    std::string ratio;
    if (r.reading && r.libpngInstructions) ratio = std::to_string(*r.reading / *r.libpngInstructions).substr(0, 4);
    std::printf("| %s | %.1f | %.1f | %d | %.1f | %.1f | %.1f | %s | %s | %s | %s | %s |\n", r.name.c_str(),
                r.fileBytes / kMiB, r.pictureBytes / kMiB, r.status, r.seconds * 1000, r.peakKiB / 1024.0, limit / kMiB,
                r.peakKiB * 1024.0 <= limit ? "met" : "NOT met", Millions(r.instructions).c_str(),
                Millions(r.reading).c_str(), Millions(r.libpngInstructions).c_str(), ratio.c_str());
  }
  // The full-colour path against the indexed one, whole runs on the same
  // sheet's pixels.
  const auto find = [&rows](const char* name) {
    return std::find_if(rows.begin(), rows.end(), [name](const PngRow& r) { return r.name == name; });
  };
  const auto indexed = find("png-typical"), full = find("png-rgba");
  if (indexed == rows.end() || full == rows.end() || !indexed->instructions || !full->instructions) return;
  const double pixels = static_cast<double>(bench::kWidth) * bench::kHeight;
  std::printf("\n- png-rgba <= 2 x png-typical's instructions per pixel (%.1f): %.1f, %s\n",
              2 * *indexed->instructions / pixels, *full->instructions / pixels,
              *full->instructions <= 2 * *indexed->instructions ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s KISSCUT SHEETS [PAIRS]\n", argv[0]);
    return 2;
  }
  const std::string kisscut = fs::absolute(argv[1]).string();
  const fs::path sheets = fs::absolute(argv[2]);
  const std::string libpng = (fs::absolute(argv[0]).parent_path() / "libpng_decode").string();
  const int pairs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 11;
  std::vector<Row> rows;
  for (const std::string& name : bench::SheetNames()) {
    std::fprintf(stderr, "measuring %s ...\n", name.c_str());
    const std::optional<Row> row = Measure(kisscut, sheets, name, pairs);
    if (!row) return 1;
    rows.push_back(*row);
  }
  PrintMachine();
  std::printf("Medians of %d paired runs; every sheet is %d x %d pixels but strays, %d x %d.\n\n", pairs, bench::kWidth,
              bench::kHeight, bench::kWidestSheet, bench::kHeight);
  PrintTable(rows);
  PrintTargets(rows);
  std::vector<PngRow> pngRows;
  for (const std::string& name : bench::PngSheetNames()) {
    std::fprintf(stderr, "measuring %s ...\n", name.c_str());
    pngRows.push_back(MeasurePng(kisscut, libpng, sheets, name, 3, rows));
  }
  PrintPngTable(pngRows);
  return 0;
}
