// Helpers shared by the tests: temporary directories, files, running the
// built program, the texts it writes, and reading the cels it makes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "case_name.h"
#include "memory/memory.h"
#include "sheetart/sheetart.h"
#include "sheets.h"

namespace kisscut::test {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Makes the test process's current directory `dir` until the guard ends.
class CurrentDirGuard {
 public:
  explicit CurrentDirGuard(const fs::path& dir);
  ~CurrentDirGuard();
  CurrentDirGuard(const CurrentDirGuard&) = delete;
  CurrentDirGuard& operator=(const CurrentDirGuard&) = delete;

 private:
  fs::path previous_;
};

void WriteFile(const fs::path& path, std::string_view bytes);
std::string ReadFile(const fs::path& path);
// Every regular file below `dir`, by path relative to it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir);

// A BMP file of the picture drawn in `art`.
std::string Sheet(std::string_view art, const sheetart::BmpOptions& options = {});
using sheetart::Patch;
// The palette file for a table of `colours` DefaultColour entries, entry 0
// exchanged with `back`.
std::string Palette(int colours, int back);

struct RunResult {
  int status = -1;
  std::string err;
  // `err` split where the summary after the conversion begins: the design's
  // own lines, then the summary and its warnings (SplitAtSummary).
  std::string design;
  std::string summary;
  std::string out;
  long peakKiB = 0;  // the largest resident set, the test's own pages the forked child shared among it
};

// Where the program's standard error goes.
enum class ErrorSink {
  kFile,             // a file, read back into RunResult::err
  kInterruptedPipe,  // a pipe of one page, read slowly while the program is stopped and continued again and
                     // again, so that its writes are taken in part; read back into RunResult::err
  kClosedPipe,       // a pipe whose reading end is closed: every write fails
};

// The build a run starts: the Linux one, or the Windows one's kisscut.exe
// under wine. make check-windows names the Windows build in
// KISSCUT_WINDOWS_BUILD, and every run then starts kisscut.exe by default.
enum class Build { kLinux, kWindows };
Build TestedBuild();

struct RunOptions {
  std::string locale = "C";                       // LC_ALL for the run, none when empty (wine keeps a UTF-8 one of its own)
  std::optional<size_t> addressSpaceLimit = {};   // bytes, set before the program starts
  std::optional<size_t> fileSizeLimit = {};       // bytes any file may grow to; a write past it sends SIGXFSZ
  std::vector<std::string> extraEnvironment = {};
  ErrorSink errors = ErrorSink::kFile;
  std::optional<std::pair<uid_t, gid_t>> user = {};  // run as this user and group (needs the superuser)
  fs::path program = {};  // a copy of the built Linux program, for a user who cannot reach it; empty: the built one
  std::chrono::microseconds killAfter = std::chrono::seconds(60);  // SIGKILL then: the status is 128 + 9
  Build build = TestedBuild();
};

// Runs the built kisscut in `dir` with `args` (argument 0 is ProgramName()).
RunResult RunKisscut(const fs::path& dir, const std::vector<std::string>& args, const RunOptions& options = {});
// The peak of a run that reads nothing (`--version`), which every run's
// peak holds before the program has read a byte: how much more a run held
// is its peak less this.
long StartingPeakKiB();
// Argument 0 of a run, as the program sees it: "kisscut" on Linux; the
// Windows path of kisscut.exe under wine, which passes the full path.
std::string ProgramName(Build build = TestedBuild());

// True when the host has the locale `name`.
bool LocaleExists(const std::string& name);

// UTF-8 text as Shift-JIS bytes, the way the program stores its messages.
std::string Sjis(std::string_view utf8);
// The name that a file named `shiftJis` in a cel name file has on disk: the
// bytes themselves on Linux; on Windows the Unicode name, which wine keeps
// in UTF-8.
std::string OnDisk(std::string_view shiftJis, Build build = TestedBuild());
// The short (8.3) name that the tested build's system gives the file `leaf`
// of `dir` besides its own, as `dir /x` lists it under wine; "" when it
// gives none (always on Linux).
std::string ShortName(const fs::path& dir, const std::string& leaf);

// ---------------------------------------------------------------- the program's texts
// As the program writes them in the C locale: its own text as Shift-JIS
// bytes (Japanese) or ASCII (English), names as the bytes they are.

constexpr Language kJa = Language::kJapanese;
constexpr Language kEn = Language::kEnglish;

// The program's opening lines in Japanese, in UTF-8.
extern const std::string_view kBannerUtf8;
std::string Banner(Language language = kJa);
// The loader's statistics lines for a bitmap that loads.
std::string Stats(long fileSize, int colours, int width, int height);
// "make Cel from ..." line.
std::string MakeLine(std::string_view dib, std::string_view list, Language language = kJa);
// The usage text, naming the program `program`.
std::string UsageText(std::string_view program = ProgramName(), Language language = kJa);
std::string InvalidOptionText(std::string_view option, Language language = kJa);
std::string ListCannotBeOpenedText(std::string_view list, Language language = kJa);
std::string ListNamesNoSheetText(std::string_view list, Language language = kJa);
std::string SheetCannotBeOpenedText(std::string_view sheet, Language language = kJa);
std::string SheetNotRegularText(std::string_view sheet, Language language = kJa);
std::string SheetWithoutHeaderText(std::string_view sheet, Language language = kJa);
std::string SheetSizeBelowMinimumText(std::string_view sheet, long size, Language language = kJa);
std::string SheetShortText(std::string_view sheet, long needed, long held, Language language = kJa);
// A BMP sheet whose headers place its colour table or rows past its size
// field; `length` is the file's.
std::string SheetPastSizeFieldText(std::string_view sheet, long sizeField, long needed, long length,
                                   Language language = kJa);
// A BMP sheet whose run-length encoded rows are damaged, with the place the
// faults kRunPastRow and kMovePastPicture name.
std::string RunLengthDamagedText(DibFault fault, std::string_view sheet, int x = 0, int y = 0, Language language = kJa);
// The messages of the sheet's statuses 4, 6 to 9 and 11.
std::string SheetText(int status, Language language = kJa);
// A PNG sheet's statuses 2, 5 and 7. `chunk` is the chunk the fault names,
// for the faults that name one.
std::string PngWithoutHeaderText(std::string_view sheet, Language language = kJa);
std::string PngDamagedText(PngFault fault, std::string_view sheet, std::string_view chunk = "", Language language = kJa);
std::string PngIndexPastPaletteText(std::string_view sheet, int x, int y, int index, int colours,
                                    Language language = kJa);
std::string PngTooManyColoursText(int colours, Language language = kJa);
std::string CannotOpenListText(std::string_view list, Language language = kJa);
std::string TooSmallText(int m, int x1, int x0, int y1, int y0, Language language = kJa);
// An output not written for the reason `why`, the reason said after the
// message's name: a cel, the palette, the configuration.
std::string WhyNotWrittenText(OutputResult why, Language language = kJa);
std::string CannotWriteText(std::string_view name, OutputResult why, Language language = kJa);
std::string CannotWritePaletteText(std::string_view palette, OutputResult why, Language language = kJa);
std::string ConfigurationNotWrittenText(std::string_view name, OutputResult why, Language language = kJa);
std::string ConfigurationKeptText(std::string_view name, Language language = kJa);
std::string ConfigurationLeftOutText(std::string_view name, Language language = kJa);
std::string PaletteNameCannotStandText(std::string_view name, std::string_view palette, Language language = kJa);
std::string CelLeftOutOfConfigurationText(std::string_view name, Language language = kJa);
std::string ConfigurationWithoutCelsText(std::string_view name, Language language = kJa);
std::string ViewersMayNotFindText(std::string_view name, Language language = kJa);

// Standard error split where the summary after a conversion begins, at its
// line of frames and cels (CutText): the design's own lines before it, the
// summary and its warnings from it on (empty when there is none).
std::pair<std::string, std::string> SplitAtSummary(std::string_view err);

// The summary after a conversion and its warnings.
std::string CutText(int frames, int cels, Language language = kJa);
// Two cels cut as a pair, marked in `colour` (an index, or #RRGGBB) at (x, y).
struct PairNote {
  std::string cel;
  std::string partner;
  std::string colour;
  int x = 0;
  int y = 0;
};
std::string PairsText(const std::vector<PairNote>& pairs, Language language = kJa);
std::string UnnamedText(const std::vector<std::string>& names, Language language = kJa);
std::string UnusedText(const std::vector<std::string>& names, Language language = kJa);
std::string TooSmallPiecesText(long count, Language language = kJa);
std::string CornerFrameText(int x1, int y1, Language language = kJa);
std::string SoftMarkerText(int x, int y, std::string_view colour, Language language = kJa);
std::string EdgeColoursText(int count, Language language = kJa);
std::string PaletteCharactersText(std::string_view name, Language language = kJa);
std::string CelExtensionText(std::string_view name, Language language = kJa);
std::string PaletteExtensionText(std::string_view name, Language language = kJa);
std::string LongNameText(std::string_view name, Language language = kJa);

// What a run writes from its progress header to the end of the scan, for a
// sheet of `rows` rows: the header, then marks and messages in the order
// given. A message begins a line of its own and the marks go on below it;
// the scan ends its last line.
class Progress {
 public:
  explicit Progress(int rows);
  Progress& Mark(int count = 1);
  Progress& Say(std::string_view message);
  std::string End() const;

 private:
  std::string text_;
  bool lineOpen_ = true;
};

// ---------------------------------------------------------------- runs in memory

// A conversion in memory, as `kisscut args...` would run it in the top
// directory of `host`; `host` keeps what the run wrote and said.
int RunInMemory(MemoryHost& host, const std::vector<std::string>& args, Language language = Language::kJapanese);

// A KiSS cel file, as read back.
using Cel = sheetart::CelFile;
// Reads a cel file back, failing the test when it is not a well-formed cel.
Cel ParseCel(const std::string& bytes);
// A cel with the picture drawn in `art`.
Cel MakeCel(int xOffset, int yOffset, std::string_view art);

}  // namespace kisscut::test

namespace sheetart {
// Shows a cel in test failures: its size, offsets and picture.
std::ostream& operator<<(std::ostream& out, const CelFile& cel);
}  // namespace sheetart
