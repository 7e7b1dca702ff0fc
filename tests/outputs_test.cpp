// Outputs that survive, end to end: runs killed at any moment, full disks
// and two runs at once leave every output whole in its old or its new
// version; names from a hostile list and directories swapped for links
// mid-run send nothing outside the set; an output is written once and never
// over an input, on a disk that ignores case too; a closed console and
// directories that may be entered but not listed stop nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/platform.h"
#include "support.h"

namespace kisscut::test {
namespace {

using test::PrintTo;

constexpr int kFramesAcross = 20;
constexpr int kFrameRows = 12;
constexpr int kCell = 22;  // each frame with the column and row after it

// A sheet of 240 frames, each cel 17 × 17 pixels; `version` changes every
// drawing, so the cels of two versions differ in every byte of their rows.
std::string ManyFrames(int version) {
  sheetart::Grid picture = sheetart::Blank(kFramesAcross * kCell + 2, kFrameRows * kCell + 2);
  for (int i = 0; i < kFramesAcross * kFrameRows; ++i) {
    const int x0 = 1 + i % kFramesAcross * kCell;
    const int y0 = 1 + i / kFramesAcross * kCell;
    sheetart::Outline(picture, x0, y0, x0 + 19, y0 + 19, 1);
    for (int y = y0 + 2; y <= y0 + 18; ++y) {
      for (int x = x0 + 2; x <= x0 + 18; ++x) sheetart::At(picture, x, y) = static_cast<uint8_t>(2 + (x + y + version) % 50);
    }
  }
  return sheetart::MakeBmp(picture);
}

std::string ManyNames() {
  std::string list;
  for (int i = 0; i < kFramesAcross * kFrameRows; ++i) list += "CEL" + Decimal(i, 3) + "\n";
  return list;
}

bool IsTemporary(const std::string& name) { return name.find(".kisscut-") != std::string::npos && name.ends_with(".tmp"); }

// The outputs a whole run of `sheet` with `list` writes, by name.
std::map<std::string, std::string> Outputs(const std::string& sheet, const std::string& list) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / "SET.TXT", list);
  EXPECT_EQ(RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}).status, 0);
  auto files = Files(dir.path());
  files.erase("SHEET.BMP");
  files.erase("SET.TXT");
  return files;
}

// Checks that every output in `dir` is whole in its old or its new version,
// and that nothing else is there but the inputs and, when `killed`, the new
// files of outputs not yet replaced.
void ExpectOldOrNew(const fs::path& dir, const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after, bool killed) {
  for (const auto& [name, bytes] : Files(dir)) {
    if (name == "SHEET.BMP" || name == "SET.TXT") continue;
    if (killed && IsTemporary(name)) continue;
    ASSERT_TRUE(after.contains(name)) << "left behind: " << name;
    EXPECT_TRUE(bytes == after.at(name) || (before.contains(name) && bytes == before.at(name)))
        << name << " is torn: " << bytes.size() << " bytes";
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(fs::exists(dir / name)) << name << " was lost";
}

// ------------------------------------------------------------ kills

TEST(OutputsTest, RunKilledAtAnyMomentLeavesEveryOutputOldOrNew) {
  const std::string list = ManyNames();
  const std::string newSheet = ManyFrames(1);
  const auto before = Outputs(ManyFrames(0), list);
  const auto after = Outputs(newSheet, list);
  ASSERT_EQ(before.size(), after.size());

  // How long a whole run over the old outputs takes, then kills spread over it.
  const auto start = std::chrono::steady_clock::now();
  Outputs(newSheet, list);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  constexpr int kKills = 30;
  int killed = 0;
  for (int k = 0; k < kKills; ++k) {
    SCOPED_TRACE(k);
    TempDir dir;
    for (const auto& [name, bytes] : before) WriteFile(dir / name, bytes);
    WriteFile(dir / "SHEET.BMP", newSheet);
    WriteFile(dir / "SET.TXT", list);
    const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.killAfter = whole * k / kKills});
    ASSERT_TRUE(result.status == 0 || result.status == 128 + SIGKILL) << result.status << ": " << result.design;
    killed += result.status != 0;
    ExpectOldOrNew(dir.path(), before, after, result.status != 0);
  }
  EXPECT_GT(killed, kKills / 3) << "the kills came too late to show anything";
}

// ------------------------------------------------------------ full disks

// A frame whose cel is 40 × 40 pixels (1632 bytes) and one whose cel is a
// single pixel, b.
std::string LargeAndSmall() {
  sheetart::Grid picture = sheetart::Blank(56, 47);
  sheetart::Outline(picture, 1, 1, 44, 44, 1);
  for (int y = 3; y <= 42; ++y) {
    for (int x = 3; x <= 42; ++x) sheetart::At(picture, x, y) = 10;
  }
  sheetart::Outline(picture, 47, 1, 53, 7, 1);
  sheetart::At(picture, 50, 4) = sheetart::IndexOf('b');
  return sheetart::MakeBmp(picture);
}

TEST(OutputsTest, CelLargerThanTheDiskTakesKeepsItsOldVersionAndTheStatusSaysSo) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", LargeAndSmall());
  WriteFile(dir / "SET.TXT", "LARGE\nSMALL\n");
  WriteFile(dir / "LARGE.Cel", "old large cel");
  WriteFile(dir / "SMALL.Cel", "old small cel");
  // Files may grow to 1000 bytes: the large cel cannot be written in full,
  // and the signal the write past the limit sends does not end the run.
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.fileSizeLimit = 1000});
  EXPECT_EQ(result.status, 12);
  EXPECT_TRUE(result.design.ends_with(CannotWriteText("LARGE.Cel", OutputResult::kIncomplete) + "++\n")) << result.design;
  EXPECT_EQ(ReadFile(dir / "LARGE.Cel"), "old large cel");
  EXPECT_EQ(ParseCel(ReadFile(dir / "SMALL.Cel")), MakeCel(0, 0, "b"));
  EXPECT_EQ(Files(dir.path()).size(), 5u) << "nothing is left but the inputs, the cels and the palette";
}

// A file system of its own, filled to the last page before the run.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& at) : at_(at) {
    fs::create_directory(at_);
    mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=128k") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount(at_.c_str());
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool Mounted() const { return mounted_; }
  // Fills what is left, a page at a time.
  void Fill() const {
    for (int i = 0;; ++i) {
      const fs::path filler = at_ / ("filler" + Decimal(i));
      WriteFile(filler, std::string(4096, 'f'));
      if (fs::file_size(filler) < 4096) return;
    }
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(OutputsTest, FullFileSystemLeavesEveryOutputWhole) {
  TempDir dir;
  const SmallFileSystem disk(dir / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "no file system of our own here (mounting needs the superuser)";
  const fs::path set = dir / "disk";
  WriteFile(dir / "SHEET.BMP", LargeAndSmall());
  WriteFile(set / "SET.TXT", "LARGE\nSMALL\n");
  for (const char* name : {"LARGE.Cel", "SMALL.Cel", "Kiss.Kcf"}) WriteFile(set / name, std::string("old ") + name);
  try {
    disk.Fill();
  } catch (const std::exception&) {
    // The last page would not take another byte: the disk is full.
  }
  const auto before = Files(set);
  const RunResult result = RunKisscut(dir.path(), {"disk/SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 10);
  EXPECT_TRUE(result.design.ends_with(CannotWriteText("LARGE.Cel", OutputResult::kDiskFull) +
                                   CannotWriteText("SMALL.Cel", OutputResult::kDiskFull) + "++\n" +
                                   CannotWritePaletteText("Kiss.Kcf", OutputResult::kDiskFull)))
      << result.design;
  EXPECT_EQ(Files(set), before);
}

// ------------------------------------------------------------ two runs at once

TEST(OutputsTest, TwoRunsAtOnceLeaveEveryOutputWholeInOneOfTheirVersions) {
  const std::string list = ManyNames();
  const auto first = Outputs(ManyFrames(0), list);
  const auto second = Outputs(ManyFrames(1), list);
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    WriteFile(dir / "A.BMP", ManyFrames(0));
    WriteFile(dir / "B.BMP", ManyFrames(1));
    WriteFile(dir / "SET.TXT", list);
    RunResult a, b;
    std::thread other([&] { b = RunKisscut(dir.path(), {"SET.TXT", "B.BMP"}); });
    a = RunKisscut(dir.path(), {"SET.TXT", "A.BMP"});
    other.join();
    // Windows gives no file the name of one that another process holds open:
    // a run may find an output busy while the other replaces it, and says so
    // with status 12 for a cel, 10 for the palette. Every output is whole all
    // the same.
    const auto ended = [](int status) {
      return status == 0 || (TestedBuild() == Build::kWindows && (status == 12 || status == 10));
    };
    EXPECT_TRUE(ended(a.status)) << a.status;
    EXPECT_TRUE(ended(b.status)) << b.status;
    auto files = Files(dir.path());
    for (const char* input : {"A.BMP", "B.BMP", "SET.TXT"}) files.erase(input);
    ASSERT_EQ(files.size(), first.size());
    for (const auto& [name, bytes] : files) {
      ASSERT_TRUE(first.contains(name)) << "left behind: " << name;
      EXPECT_TRUE(bytes == first.at(name) || bytes == second.at(name)) << name << " is torn";
    }
  }
}

// ------------------------------------------------------------ hostile names

// A set in `set/` beside files that are not the set's: `outside/secret` and
// `victim/.profile`.
struct HostileCase {
  std::string name;
  std::string line;     // the first cel's line in the list, or a palette line
  std::string refused;  // the cel name the message gives; empty: the palette is refused
  OutputResult why;     // why, as the message says
  std::function<void(const fs::path& root)> prepare = [](const fs::path&) {};
};

// `text` with every `placeholder` in it replaced by `value`.
std::string Filled(std::string text, std::string_view placeholder, const std::string& value) {
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
  return text;
}

// `text` with every @ROOT@ replaced by `root`.
std::string WithRoot(const std::string& text, const std::string& root) { return Filled(text, "@ROOT@", root); }

// Every entry below `root` but those in its directory `set`, with the bytes
// of each file.
std::map<std::string, std::string> Outside(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (name.starts_with("set/")) continue;
    entries[name] = entry.is_regular_file() && !entry.is_symlink() ? ReadFile(entry.path()) : "";
  }
  return entries;
}

class HostileNameTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileNameTest, StaysInsideTheSetAndTheRunEnds) {
  const HostileCase& c = GetParam();
  TempDir root;
  for (const char* directory : {"set", "outside", "victim"}) fs::create_directory(root / directory);
  WriteFile(root / "outside" / "secret", "secret");
  WriteFile(root / "victim" / ".profile", "profile");
  WriteFile(root / "set" / "SHEET.BMP", Sheet(R"(
.........
.######..
.#....#..
.#..a.#..
.#....#..
.#....#..
.######..
.........
)"));
  WriteFile(root / "set" / "SET.TXT", WithRoot(c.line, root.path().string()) + "\n");
  c.prepare(root.path());
  const auto outside = Outside(root.path());

  const RunResult result = RunKisscut(root / "set", {"SET.TXT", "SHEET.BMP"}, {.killAfter = std::chrono::seconds(10)});

  const bool palette = c.refused.empty();
  EXPECT_EQ(result.status, palette ? 10 : 12);
  // Windows has no FIFO: wine cannot tell what is there, and cannot make
  // the file.
  const bool fifoUnderWine = TestedBuild() == Build::kWindows && c.name == "FifoAsTheOutput";
  const std::string refused = WithRoot(c.refused, root.path().string());
  const std::string message = palette ? CannotWritePaletteText("", c.why)
                                      : CannotWriteText(refused, fifoUnderWine ? OutputResult::kCannotCreate : c.why);
  EXPECT_TRUE(result.design.ends_with(message)) << result.design;
  EXPECT_EQ(Outside(root.path()), outside);
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    ::testing::Values(
        HostileCase{"AbsolutePath", "@ROOT@/outside/secret", "@ROOT@/outside/secret.Cel", OutputResult::kNoFileName},
        HostileCase{"AbsolutePathWithADrive", "C:@ROOT@\\outside\\secret", "C:@ROOT@\\outside\\secret.Cel",
                    OutputResult::kNoFileName},
        // The dot keeps the extension off; it is dropped on the way to the host.
        HostileCase{"DeviceByItsPath", "\\dev\\null.", "\\dev\\null.", OutputResult::kNoFileName},
        HostileCase{"DotDotLeavingTheSet", "..\\victim\\.profile", "..\\victim\\.profile", OutputResult::kOutsideSet},
        HostileCase{"DotDotDeeperDown", "inner\\..\\..\\victim\\.profile", "inner\\..\\..\\victim\\.profile",
                    OutputResult::kOutsideSet,
                    [](const fs::path& root) { fs::create_directory(root / "set" / "inner"); }},
        // Beside the set's directory `set`, another one named `SET`: where
        // names tell case apart, a different directory.
        HostileCase{"DotDotIntoTheSetsNameInOtherCase", "..\\SET\\secret", "..\\SET\\secret.Cel",
                    OutputResult::kOutsideSet,
                    [](const fs::path& root) { fs::create_directory(root / "SET"); }},
        HostileCase{"LinkedDirectoryLeadingOutside", "link\\secret", "link\\secret.Cel", OutputResult::kOutsideSet,
                    [](const fs::path& root) { fs::create_directory_symlink("../outside", root / "set" / "link"); }},
        HostileCase{"LinkAsTheOutput", "C", "C.Cel", OutputResult::kNotAFile,
                    [](const fs::path& root) { fs::create_symlink("../outside/secret", root / "set" / "C.Cel"); }},
        HostileCase{"FifoAsTheOutput", "F", "F.Cel", OutputResult::kNotAFile,
                    [](const fs::path& root) { ASSERT_EQ(mkfifo((root / "set" / "F.Cel").c_str(), 0644), 0); }},
        HostileCase{"DirectoryAsTheOutput", "D", "D.Cel", OutputResult::kNotAFile,
                    [](const fs::path& root) { fs::create_directory(root / "set" / "D.Cel"); }},
        HostileCase{"PaletteLeavingTheSet", "%..\\victim\\.profile", "", OutputResult::kOutsideSet},
        HostileCase{"PaletteThroughALink", "%P", "", OutputResult::kNotAFile,
                    [](const fs::path& root) { fs::create_symlink("../outside/secret", root / "set" / "P.Kcf"); }}),
    [](const auto& info) { return info.param.name; });

// The host in memory refuses what the native hosts refuse: no name of a
// list leads it outside the set's directory `set`.
TEST(OutputsTest, HostInMemoryWritesNothingOutsideTheSet) {
  for (const auto& [line, refused] : std::vector<std::pair<std::string, std::string>>{
           {"..\\victim\\.profile", "..\\victim\\.profile"},
           {"inner\\..\\..\\victim\\.profile", "inner\\..\\..\\victim\\.profile"},
           {"..\\SET\\secret", "..\\SET\\secret.Cel"},
           {"%..\\victim\\.profile", ""}}) {
    SCOPED_TRACE(line);
    MemoryHost host;
    host.directories = {"set", "set/inner", "victim", "SET"};
    host.files = {{"set/SET.TXT", line + "\n"}, {"set/SHEET.BMP", Sheet(sheetart::kFlaggedFrame)},
                  {"victim/.profile", "profile"}};
    const bool palette = refused.empty();
    EXPECT_EQ(RunInMemory(host, {"set/SET.TXT", "set/SHEET.BMP"}), palette ? 10 : 12);
    EXPECT_TRUE(SplitAtSummary(host.error.bytes).first.ends_with(palette ? CannotWritePaletteText("", OutputResult::kOutsideSet)
                                                   : CannotWriteText(refused, OutputResult::kOutsideSet)))
        << host.error.bytes;
    for (const std::string& path : host.written) EXPECT_TRUE(path.starts_with("set/")) << path;
    EXPECT_EQ(host.files.at("victim/.profile"), "profile");
  }
}

// ------------------------------------------------------------ why an output was not written

// A cel A or the palette P.Kcf that the host refuses, and the reason its
// message gives. The list names A, B and the palette, as `list` has them.
struct OutputFaultCase {
  std::string name;
  std::string list;
  std::string refused;  // the name the message gives; empty: the palette P.Kcf is refused
  OutputResult why;
  std::function<void(const fs::path&)> prepare = nullptr;  // what the set holds on disk besides the inputs
  std::function<void(MemoryHost&)> inMemory = nullptr;     // the same in memory
};

// Makes `name` in the set a file the program takes for read-only: no write
// permission bits at all, whoever runs it.
void MakeReadOnly(const fs::path& name) {
  WriteFile(name, "old");
  fs::permissions(name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

const std::vector<OutputFaultCase> kOutputFaults = {
    {"CelReadOnly", "%P\nA\nB\n", "A.Cel", OutputResult::kReadOnly,
     [](const fs::path& dir) { MakeReadOnly(dir / "A.Cel"); },
     [](MemoryHost& host) {
       host.files["A.Cel"] = "old";
       host.readOnly.insert("A.Cel");
     }},
    {"CelADirectory", "%P\nA\nB\n", "A.Cel", OutputResult::kNotAFile,
     [](const fs::path& dir) { fs::create_directory(dir / "A.Cel"); },
     [](MemoryHost& host) { host.directories.insert("A.Cel"); }},
    {"CelOutsideTheSet", "%P\ninner\\..\\..\\A\nB\n", "inner\\..\\..\\A.Cel", OutputResult::kOutsideSet,
     [](const fs::path& dir) { fs::create_directory(dir / "inner"); },
     [](MemoryHost& host) { host.directories.insert("inner"); }},
    {"CelInAMissingDirectory", "%P\nNODIR\\A\nB\n", "NODIR\\A.Cel", OutputResult::kNoDirectory},
    {"CelNamedTwice", "%P\nB\nb\n", "b.Cel", OutputResult::kWrittenBefore},
    {"CelNamedLikeAnInput", "%P\nSHEET.BMP\nB\n", "SHEET.BMP", OutputResult::kAnInput},
    {"PaletteReadOnly", "%P\nA\nB\n", "", OutputResult::kReadOnly,
     [](const fs::path& dir) { MakeReadOnly(dir / "P.Kcf"); },
     [](MemoryHost& host) {
       host.files["P.Kcf"] = "old";
       host.readOnly.insert("P.Kcf");
     }},
};

// What the run says for `c` in `language`, from the banner on.
std::string OutputFaultMessages(const OutputFaultCase& c, Language language) {
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  Progress scan(9);
  if (!c.refused.empty()) scan.Say(CannotWriteText(c.refused, c.why, language));
  const std::string palette = c.list.substr(1, c.list.find('\n') - 1) + ".Kcf";
  return Banner(language) + MakeLine("SHEET.BMP", "SET.TXT", language) +
         Stats(static_cast<long>(sheet.size()), 256, 17, 9) + scan.End() +
         (c.refused.empty() ? CannotWritePaletteText(palette, c.why, language) : "");
}

class OutputFaultTest : public ::testing::TestWithParam<std::tuple<OutputFaultCase, Language>> {};

TEST_P(OutputFaultTest, MessageSaysWhyAndNothingRefusedChanges) {
  const auto& [c, language] = GetParam();
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(sheetart::kTwoFrames));
  WriteFile(dir / "SET.TXT", c.list);
  if (c.prepare) c.prepare(dir.path());
  const auto before = Files(dir.path());
  const RunResult result =
      RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
  EXPECT_EQ(result.status, c.refused.empty() ? 10 : 12);
  EXPECT_EQ(result.design, OutputFaultMessages(c, language));
  for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(dir / name), bytes) << name;
}

TEST_P(OutputFaultTest, HostInMemorySaysTheSame) {
  const auto& [c, language] = GetParam();
  MemoryHost host;
  host.files = {{"SHEET.BMP", Sheet(sheetart::kTwoFrames)}, {"SET.TXT", c.list}};
  if (c.inMemory) c.inMemory(host);
  EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.BMP"}, language), c.refused.empty() ? 10 : 12);
  EXPECT_EQ(SplitAtSummary(host.error.bytes).first, OutputFaultMessages(c, language));
}

INSTANTIATE_TEST_SUITE_P(Faults, OutputFaultTest,
                         ::testing::Combine(::testing::ValuesIn(kOutputFaults), ::testing::Values(kJa, kEn)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + (std::get<1>(info.param) == kJa ? "Ja" : "En");
                         });

// A list's name gives the configuration's, and one without an extension
// a longer one: past what a file system takes, it is refused before
// anything is written (a cel's or the palette's name, from a line of the
// list, is never that long).
TEST(OutputsTest, ConfigurationNameTooLongIsRefusedBeforeAnythingIsWritten) {
  const std::string list(kLongestFileName - 2, 'L');
  const std::string configuration = list + ".CNF";
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  for (const Language language : {kJa, kEn}) {
    SCOPED_TRACE(language == kJa ? "Japanese" : "English");
    const std::string said = Banner(language) + MakeLine("SHEET.BMP", list, language) +
                             Stats(static_cast<long>(sheet.size()), 256, 17, 9) + Progress(9).End() +
                             ConfigurationNotWrittenText(configuration, OutputResult::kNameTooLong, language);
    TempDir dir;
    WriteFile(dir / "SHEET.BMP", sheet);
    WriteFile(dir / list, "A\nB\n");
    const RunResult result =
        RunKisscut(dir.path(), {list, "SHEET.BMP", "--cnf"}, {.locale = language == kJa ? "C" : "en_US.UTF-8"});
    EXPECT_EQ(result.status, 12);
    EXPECT_EQ(result.design, said);
    EXPECT_EQ(Files(dir.path()).size(), 5u) << "the inputs, the cels and the palette";
    MemoryHost host;
    host.files = {{"SHEET.BMP", sheet}, {list, "A\nB\n"}};
    EXPECT_EQ(RunInMemory(host, {list, "SHEET.BMP", "--cnf"}, language), 12);
    EXPECT_EQ(SplitAtSummary(host.error.bytes).first, said);
    EXPECT_FALSE(host.files.contains(configuration));
  }
}

// ------------------------------------------------------------ directories swapped mid-run

// A directory held open for the test's own calls.
struct HeldDirectory {
  explicit HeldDirectory(const fs::path& path) : fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~HeldDirectory() { close(fd); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  const int fd;
};

// Exchanges the entries `a` and `b` of the directory open as `fd` again and
// again, each exchange in one step, until it ends.
class Swapper {
 public:
  Swapper(int fd, std::string a, std::string b)
      : thread_([this, fd, a = std::move(a), b = std::move(b)] {
          while (!stop_) swaps_ += renameat2(fd, a.c_str(), fd, b.c_str(), RENAME_EXCHANGE) == 0;
        }) {}
  ~Swapper() {
    stop_ = true;
    thread_.join();
  }
  Swapper(const Swapper&) = delete;
  Swapper& operator=(const Swapper&) = delete;
  int Swaps() const { return swaps_; }

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<int> swaps_ = 0;
  std::thread thread_;
};

// While runs go on, the list's directory is exchanged with a link to a
// directory that holds no list, and a directory in the set with a link to it
// too: whenever a run finds the list, every output goes to the set or is
// refused, and the other directory is never written.
TEST(OutputsTest, DirectoriesSwappedForLinksMidRunSendNoOutputElsewhere) {
  TempDir root;
  const fs::path set = root / "set";
  const fs::path victim = root / "victim";
  fs::create_directories(set / "inner");
  fs::create_directory(victim);
  WriteFile(set / "SHEET.BMP", Sheet(sheetart::kTwoFrames));
  WriteFile(set / "SET.TXT", "<SHEET.BMP\nA\ninner\\B\n");
  for (const char* name : {"A.Cel", "B.Cel", "Kiss.Kcf", ".profile"}) WriteFile(victim / name, name);
  fs::create_directory_symlink(victim, root / "link");
  fs::create_directory_symlink(victim, set / "innerlink");
  const auto before = Files(victim);
  const HeldDirectory rootFd(root.path());
  const HeldDirectory setFd(set);

  int converted = 0, swaps = 0;
  {
    const Swapper outer(rootFd.fd, "set", "link");
    const Swapper inner(setFd.fd, "inner", "innerlink");
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
         std::chrono::steady_clock::now() < end;) {
      const RunResult result = RunKisscut(root.path(), {"set/SET.TXT"}, {.killAfter = std::chrono::seconds(20)});
      // The list found (the cel in the inner directory refused when that was
      // the link), or not found in the other directory.
      ASSERT_TRUE(result.status == 0 || result.status == 12 || result.status == 100) << result.status << result.design;
      converted += result.status != 100;
    }
    swaps = outer.Swaps() + inner.Swaps();
  }
  EXPECT_GT(converted, 0);
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(Files(victim), before);
  // Back as they were: the set's directory under its own name.
  if (fs::is_symlink(set)) renameat2(rootFd.fd, "set", rootFd.fd, "link", RENAME_EXCHANGE);
  if (fs::is_symlink(set / "inner")) renameat2(setFd.fd, "inner", setFd.fd, "innerlink", RENAME_EXCHANGE);
  const std::map<std::string, Cel> cels = {{"A.Cel", MakeCel(0, 0, "a")}, {"inner/B.Cel", MakeCel(0, 0, "b")}};
  for (const auto& [name, bytes] : Files(set)) {
    if (cels.contains(name)) {
      EXPECT_EQ(ParseCel(bytes), cels.at(name));
    } else {
      EXPECT_TRUE(name == "SHEET.BMP" || name == "SET.TXT" || name == "Kiss.Kcf") << "left in the set: " << name;
    }
  }
}

// ------------------------------------------------------------ names that collide

// A run whose outputs collide with its inputs or with each other: an output
// is written once, and never over an input, whatever the names' case.
struct CollisionCase {
  std::string name;
  std::string_view art;
  std::string list;
  std::vector<std::string> refused;  // the cels refused, in the order of their frames
  std::map<std::string, Cel> cels;   // the cels written
  std::string palette = "Kiss.Kcf";
  bool paletteRefused = false;
  // A file whose short name stands for @SHORT@ in the list and among the
  // refused: made before the run to learn it, and removed again.
  std::string shortNameOf = "";
  OutputResult why = OutputResult::kWrittenBefore;  // why every output refused is, as the messages say
};

class CollisionTest : public ::testing::TestWithParam<CollisionCase> {};

TEST_P(CollisionTest, OutputIsWrittenOnceAndNeverOverAnInput) {
  CollisionCase c = GetParam();
  TempDir dir;
  if (!c.shortNameOf.empty()) {
    WriteFile(dir / c.shortNameOf, "");
    const std::string alias = ShortName(dir.path(), c.shortNameOf);
    fs::remove(dir / c.shortNameOf);
    if (alias.empty()) GTEST_SKIP() << "the disk gives " << c.shortNameOf << " no short name";
    c.list = Filled(c.list, "@SHORT@", alias);
    for (std::string& refused : c.refused) refused = Filled(refused, "@SHORT@", alias);
  }
  const std::string sheet = Sheet(c.art);
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / "SET.TXT", c.list);
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"});

  EXPECT_EQ(result.status, c.paletteRefused ? 10 : 12);
  const sheetart::Grid picture = sheetart::Parse(c.art);
  const int width = static_cast<int>(picture.front().size()), height = static_cast<int>(picture.size());
  Progress scan(height);
  for (const std::string& refused : c.refused) scan.Say(CannotWriteText(refused, c.why));
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") +
                            Stats(static_cast<long>(sheet.size()), 256, width, height) + scan.End() +
                            (c.paletteRefused ? CannotWritePaletteText(c.palette, c.why) : ""));
  auto files = Files(dir.path());
  EXPECT_EQ(files["SHEET.BMP"], sheet);
  EXPECT_EQ(files["SET.TXT"], c.list);
  if (!c.paletteRefused) {
    EXPECT_EQ(files[c.palette], Palette(256, 0));
  }
  for (const auto& [name, cel] : c.cels) EXPECT_EQ(ParseCel(files[name]), cel) << name;
  EXPECT_EQ(files.size(), 2 + c.cels.size() + (c.paletteRefused ? 0 : 1)) << "nothing else is written";
}

INSTANTIATE_TEST_SUITE_P(
    Names, CollisionTest,
    ::testing::Values(
        CollisionCase{"CelNamedTwice", sheetart::kTwoFrames, "A\nA\n", {"A.Cel"}, {{"A.Cel", MakeCel(0, 0, "a")}}},
        CollisionCase{"CelNamedTwiceInOtherCase", sheetart::kTwoFrames, "A\na\n", {"a.Cel"},
                      {{"A.Cel", MakeCel(0, 0, "a")}}},
        CollisionCase{"CelNamedTwiceByAnotherPath", sheetart::kTwoFrames, "A\n.\\A\n", {".\\A.Cel"},
                      {{"A.Cel", MakeCel(0, 0, "a")}}},
        // Windows gives a long name a short one too (wine `LONG~LSK.CEL`):
        // the same file, refused as the cel named twice is.
        CollisionCase{"CelNamedByTheShortNameOfAnother", sheetart::kTwoFrames, "LONGFILENAME\n@SHORT@\n", {"@SHORT@"},
                      {{"LONGFILENAME.Cel", MakeCel(0, 0, "a")}}, "Kiss.Kcf", false, "LONGFILENAME.Cel"},
        CollisionCase{"CelNamedLikeAPartner", sheetart::kPairAndAFrame, "SHIRT\nSHIRT_\n", {"SHIRT_.Cel"},
                      {{"SHIRT.Cel", MakeCel(0, 0, "..c\na.c")}, {"SHIRT_.Cel", MakeCel(0, 0, "ab\n.b")}}},
        CollisionCase{"PaletteNamedLikeACel", sheetart::kTwoFrames, "%A.Cel\nA\nA\n", {"A.Cel"},
                      {{"A.Cel", MakeCel(0, 0, "a")}}, "A.Cel", true},
        // On a disk that ignores case these are the inputs whatever
        // identities the disk gives them; on one that does not, they are
        // refused all the same.
        CollisionCase{"InputsNamedInOtherCase", sheetart::kTwoFrames, "sheet.bmp\nset.txt\n",
                      {"sheet.bmp", "set.txt"}, {}, "Kiss.Kcf", false, "", OutputResult::kAnInput}),
    [](const auto& info) { return info.param.name; });

// The same refusal for a set in a directory of its own, named from its
// parent: the inputs' names are compared in the set's directory, where the
// outputs go.
TEST(OutputsTest, InputsNamedInOtherCaseAreRefusedInTheListsDirectory) {
  TempDir dir;
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  const std::string list = "sheet.bmp\nset.txt\n";
  fs::create_directory(dir / "set");
  WriteFile(dir / "set" / "SHEET.BMP", sheet);
  WriteFile(dir / "set" / "SET.TXT", list);
  const RunResult result = RunKisscut(dir.path(), {"set/SET.TXT", "set/SHEET.BMP"});
  EXPECT_EQ(result.status, 12);
  EXPECT_EQ(result.design, Banner() + MakeLine("set/SHEET.BMP", "set/SET.TXT") +
                            Stats(static_cast<long>(sheet.size()), 256, 17, 9) +
                            Progress(9)
                                .Say(CannotWriteText("sheet.bmp", OutputResult::kAnInput))
                                .Say(CannotWriteText("set.txt", OutputResult::kAnInput))
                                .End());
  EXPECT_EQ(Files(dir / "set"), (std::map<std::string, std::string>{
                                    {"SHEET.BMP", sheet}, {"SET.TXT", list}, {"Kiss.Kcf", Palette(256, 0)}}));
}

// ------------------------------------------------------------ Shift-JIS names and case

// イ (0x83 0x43) and ツ (0x83 0x63) differ only in a second byte that looks
// like `C` and `c`: on every host they are two names, never one name in
// other case. Each run is made on the built program and in memory.
struct TwoHostsRun {
  int status = -1;
  std::string design;  // standard error's lines before the summary
  std::map<std::string, std::string> files;  // every file after the run, by name
};

// `args` run over `files`, named in Shift-JIS as a list names them, on the
// built program (`native`, the names as that host's disk and command line
// hold them: OnDisk) or in memory.
TwoHostsRun RunOn(bool native, const std::map<std::string, std::string>& files, const std::vector<std::string>& args) {
  if (native) {
    TempDir dir;
    for (const auto& [name, bytes] : files) WriteFile(dir / OnDisk(name), bytes);
    std::vector<std::string> typed;
    for (const std::string& arg : args) typed.push_back(OnDisk(arg));
    const RunResult result = RunKisscut(dir.path(), typed);
    return {result.status, result.design, Files(dir.path())};
  }
  MemoryHost host;
  host.files = files;
  const int status = RunInMemory(host, args);
  return {status, SplitAtSummary(host.error.bytes).first, host.files};
}

const std::string kI = Sjis("イ"), kTsu = Sjis("ツ");

TEST(NamesAndCaseTest, CelsWhoseSecondBytesDifferInCaseAreBothWritten) {
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  const std::string list = kI + "\n" + kTsu + "\n";
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "the built program" : "in memory");
    const auto on = [native](const std::string& name) { return native ? OnDisk(name) : name; };
    const TwoHostsRun ran = RunOn(native, {{"SET.TXT", list}, {"SHEET.BMP", sheet}}, {"SET.TXT", "SHEET.BMP"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(static_cast<long>(sheet.size()), 256, 17, 9) +
                           Progress(9).End());
    auto files = ran.files;
    EXPECT_EQ(ParseCel(files[on(kI + ".Cel")]), MakeCel(0, 0, "a"));
    EXPECT_EQ(ParseCel(files[on(kTsu + ".Cel")]), MakeCel(0, 0, "b"));
    EXPECT_EQ(files["Kiss.Kcf"], Palette(256, 0));
    EXPECT_EQ(files.size(), 5u) << "nothing else is written";
  }
}

TEST(NamesAndCaseTest, ConfigurationOfAnotherNameThereDoesNotStopOne) {
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "the built program" : "in memory");
    const auto on = [native](const std::string& name) { return native ? OnDisk(name) : name; };
    const TwoHostsRun ran = RunOn(native, {{kI + ".TXT", "BODY\nARM\n"}, {"SHEET.BMP", sheet}, {kTsu + ".CNF", "older"}},
                                  {kI + ".TXT", "SHEET.BMP", "--cnf"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.design, Banner() + MakeLine("SHEET.BMP", on(kI + ".TXT")) +
                           Stats(static_cast<long>(sheet.size()), 256, 17, 9) + Progress(9).End());
    auto files = ran.files;
    EXPECT_EQ(files[on(kTsu + ".CNF")], "older");
    EXPECT_TRUE(files[on(kI + ".CNF")].starts_with("; kisscut wrote this from SHEET.BMP and ")) << files[on(kI + ".CNF")];
    EXPECT_EQ(files.size(), 7u) << "the inputs, the other configuration, two cels, the palette and the configuration";
  }
}

TEST(NamesAndCaseTest, SheetOfAnotherNameIsNotTheOneNamed) {
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "the built program" : "in memory");
    const auto on = [native](const std::string& name) { return native ? OnDisk(name) : name; };
    const std::map<std::string, std::string> files = {{"SET.TXT", "BODY\n"}, {kI + ".DIB", Sheet(sheetart::kTwoFrames)}};
    const TwoHostsRun ran = RunOn(native, files, {"SET.TXT", kTsu + ".DIB"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.design, Banner() + MakeLine(on(kTsu + ".DIB"), "SET.TXT") + SheetCannotBeOpenedText(on(kTsu + ".DIB")));
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : files) expected[on(name)] = bytes;
    EXPECT_EQ(ran.files, expected) << "nothing is written";
  }
}

// Only ASCII letters fold: ä and Ä are two names on Linux and in memory.
// Windows disks take them for one file, and kisscut.exe with them, so that
// the second cannot replace the first.
TEST(NamesAndCaseTest, LettersBeyondAsciiFoldOnlyOnWindows) {
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  const std::string list = "Ä\nä\n";
  for (const bool native : {true, false}) {
    SCOPED_TRACE(native ? "the built program" : "in memory");
    const bool windows = native && TestedBuild() == Build::kWindows;
    const TwoHostsRun ran = RunOn(native, {{"SET.TXT", list}, {"SHEET.BMP", sheet}}, {"SET.TXT", "SHEET.BMP"});
    EXPECT_EQ(ran.status, windows ? 12 : 0);
    Progress scan(9);
    if (windows) scan.Say(CannotWriteText("ä.Cel", OutputResult::kWrittenBefore));
    EXPECT_EQ(ran.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(static_cast<long>(sheet.size()), 256, 17, 9) +
                           scan.End());
    auto files = ran.files;
    EXPECT_EQ(ParseCel(files["Ä.Cel"]), MakeCel(0, 0, "a"));
    if (!windows) {
      EXPECT_EQ(ParseCel(files["ä.Cel"]), MakeCel(0, 0, "b"));
    }
    EXPECT_EQ(files.size(), windows ? 4u : 5u) << "nothing else is written";
  }
}

// ------------------------------------------------------------ a disk that ignores case

// True when `command`, run by the shell, ends with status 0.
bool Succeeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// What `command`'s standard output holds, its last line end dropped.
std::string OutputOf(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char piece[256];
    for (size_t got; (got = fread(piece, 1, sizeof piece, pipe)) > 0;) output.append(piece, got);
    pclose(pipe);
  }
  if (output.ends_with('\n')) output.pop_back();
  return output;
}

// An exFAT disk mounted through exfat-fuse at `at`, made in a file on a loop
// device (exfat-fuse takes only block devices), and taken down again.
class ExfatFuseDisk {
 public:
  ExfatFuseDisk(const fs::path& image, const fs::path& at) : at_(at) {
    if (geteuid() != 0) {
      missing_ = "a loop device and a FUSE mount need the superuser";
      return;
    }
    for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "losetup"}) {
      if (!Succeeds(std::string("command -v ") + tool)) missing_ = std::string("no ") + tool + " (Debian: exfatprogs, exfat-fuse)";
    }
    if (!fs::exists("/dev/fuse") || !fs::exists("/dev/loop-control")) missing_ = "no /dev/fuse or no loop devices";
    if (!missing_.empty()) return;
    WriteFile(image, "");
    fs::resize_file(image, 8 << 20);
    fs::create_directory(at);
    if (!Succeeds("mkfs.exfat '" + image.string() + "'")) {
      missing_ = "mkfs.exfat failed";
      return;
    }
    device_ = OutputOf("losetup --find --show '" + image.string() + "'");
    if (device_.empty()) {
      missing_ = "no loop device free";
    } else if (!Succeeds("mount.exfat-fuse '" + device_ + "' '" + at.string() + "'")) {
      missing_ = "exfat-fuse did not mount the disk";
    } else {
      mounted_ = true;
    }
  }
  ~ExfatFuseDisk() {
    if (mounted_) Succeeds("umount '" + at_.string() + "'");
    if (!device_.empty()) Succeeds("losetup --detach '" + device_ + "'");
  }
  ExfatFuseDisk(const ExfatFuseDisk&) = delete;
  ExfatFuseDisk& operator=(const ExfatFuseDisk&) = delete;
  // Why there is no disk; empty when it is mounted.
  const std::string& Missing() const { return missing_; }

 private:
  fs::path at_;
  std::string device_;
  std::string missing_;
  bool mounted_ = false;
};

// exfat-fuse gives each spelling of a name an identity of its own: a cel
// named like an input in other case reaches the input under an identity
// the run has not seen, and is refused by its name.
TEST(OutputsTest, InputsNamedInOtherCaseOnExfatFuseAreNotWrittenOver) {
  TempDir dir;
  const fs::path set = dir / "disk";
  const ExfatFuseDisk disk(dir / "disk.img", set);
  if (!disk.Missing().empty()) GTEST_SKIP() << disk.Missing();
  const std::string sheet = Sheet(sheetart::kTwoFrames);
  const std::string list = "sheet.bmp\nset.txt\n";
  WriteFile(set / "SHEET.BMP", sheet);
  WriteFile(set / "SET.TXT", list);
  const RunResult result = RunKisscut(set, {"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 12);
  EXPECT_EQ(result.design, Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(static_cast<long>(sheet.size()), 256, 17, 9) +
                            Progress(9)
                                .Say(CannotWriteText("sheet.bmp", OutputResult::kAnInput))
                                .Say(CannotWriteText("set.txt", OutputResult::kAnInput))
                                .End());
  EXPECT_EQ(Files(set), (std::map<std::string, std::string>{
                            {"SHEET.BMP", sheet}, {"SET.TXT", list}, {"Kiss.Kcf", Palette(256, 0)}}));
}

// A device in the set: made only where the tests may make one.
TEST(OutputsTest, DeviceAsTheOutputIsRefused) {
  TempDir dir;
  if (mknod((dir / "D.Cel").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no devices made here";
  WriteFile(dir / "SHEET.BMP", Sheet(sheetart::kFlaggedFrame));
  WriteFile(dir / "SET.TXT", "D\n");
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"});
  EXPECT_EQ(result.status, 12);
  EXPECT_TRUE(fs::is_character_file(dir / "D.Cel"));
}

TEST(OutputsTest, NamesWithDirectoriesInsideTheSetAreWritten) {
  TempDir dir;
  fs::create_directory(dir / "inner");
  WriteFile(dir / "SHEET.BMP", Sheet(sheetart::kTwoFrames));
  WriteFile(dir / "SET.TXT", "inner\\A\ninner\\..\\B\n");
  EXPECT_EQ(RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}).status, 0);
  EXPECT_EQ(ParseCel(ReadFile(dir / "inner" / "A.Cel")), MakeCel(0, 0, "a"));
  EXPECT_EQ(ParseCel(ReadFile(dir / "B.Cel")), MakeCel(0, 0, "b"));
}

TEST(OutputsTest, ReplacedOutputKeepsItsPermissionBits) {
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", Sheet(sheetart::kFlaggedFrame));
  WriteFile(dir / "SET.TXT", "BODY\n");
  WriteFile(dir / "BODY.Cel", "old");
  fs::permissions(dir / "BODY.Cel", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}).status, 0);
  EXPECT_EQ(fs::status(dir / "BODY.Cel").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A new output gets what any new file gets.
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(dir / "Kiss.Kcf").permissions()), 0666 & ~mask);
}

// ------------------------------------------------------------ the console

TEST(OutputsTest, ClosedConsolePipeStopsNothing) {
  const std::string list = ManyNames();
  const auto expected = Outputs(ManyFrames(0), list);
  TempDir dir;
  WriteFile(dir / "SHEET.BMP", ManyFrames(0));
  WriteFile(dir / "SET.TXT", list);
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.errors = ErrorSink::kClosedPipe});
  EXPECT_EQ(result.status, 0);
  auto files = Files(dir.path());
  files.erase("SHEET.BMP");
  files.erase("SET.TXT");
  EXPECT_EQ(files, expected);
}

TEST(OutputsTest, MessagesTakenInPartByTheConsoleArriveWhole) {
  // Some 40,000 messages through a pipe of one page whose writer is stopped
  // again and again: every write is cut short somewhere and must be resumed
  // from the byte where it stopped.
  sheetart::Grid picture = sheetart::Blank(400, 202);
  Progress scan(202);
  for (int y = 1; y <= 200; ++y) {
    for (int x = 1; x <= 398; x += 2) {
      sheetart::At(picture, x + y % 2, y) = static_cast<uint8_t>(2 + (x + y) % 50);
      scan.Say(TooSmallText(0, x + y % 2, x + y % 2, y, y));
    }
    if (y % 20 == 0) scan.Mark();
  }
  TempDir dir;
  const std::string sheet = sheetart::MakeBmp(picture);
  WriteFile(dir / "SHEET.BMP", sheet);
  WriteFile(dir / "SET.TXT", "");
  const RunResult result =
      RunKisscut(dir.path(), {"SET.TXT", "SHEET.BMP"}, {.errors = ErrorSink::kInterruptedPipe});
  EXPECT_EQ(result.status, 0);
  const std::string expected =
      Banner() + MakeLine("SHEET.BMP", "SET.TXT") + Stats(static_cast<long>(sheet.size()), 256, 400, 202) + scan.End();
  EXPECT_TRUE(result.design == expected) << "the messages arrived changed or in part";
}

// ------------------------------------------------------------ directories

// Runs the program as a user other than the superuser, who would pass every
// permission check: `nobody` when the tests run as the superuser (the test's
// directories, and a copy of the program that they may reach, are then made
// theirs), the tests' own user otherwise.
RunResult RunAsUser(const fs::path& root, const fs::path& dir, const std::vector<std::string>& args) {
  RunOptions options;
  if (geteuid() == 0) {
    options.user = {65534, 65534};
    options.program = root / "kisscut";
    fs::copy_file(KISSCUT_BINARY, options.program);
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(root)) lchown(entry.path().c_str(), 65534, 65534);
    lchown(root.c_str(), 65534, 65534);
  }
  return RunKisscut(dir, args, options);
}

TEST(OutputsTest, DirectoriesThatMayBeEnteredButNotListedStillWork) {
#if defined(KISSCUT_NO_O_PATH)
  GTEST_SKIP() << "built without O_PATH: a directory is held for reading, which needs the right to list it";
#endif
  TempDir root;
  const fs::path start = root / "start";
  const fs::path list = start / "sub";
  fs::create_directories(list);
  WriteFile(list / "SHEET.BMP", Sheet(sheetart::kFlaggedFrame));
  WriteFile(list / "SET.TXT", "<SHEET.BMP\nBODY\n");
  // The start directory may be entered and written, not listed; the list's
  // directory may be entered and written, not listed.
  for (const fs::path& directory : {start, list}) {
    fs::permissions(directory, fs::perms::owner_write | fs::perms::owner_exec);
  }
  const RunResult result = RunAsUser(root.path(), start, {"sub/SET.TXT"});
  for (const fs::path& directory : {start, list}) fs::permissions(directory, fs::perms::owner_all);
  EXPECT_EQ(result.status, 0) << result.design;
  EXPECT_EQ(ParseCel(ReadFile(list / "BODY.Cel")), MakeCel(3, 2, "a\nb"));
  EXPECT_TRUE(fs::exists(list / "Kiss.Kcf"));
  EXPECT_FALSE(fs::exists(start / "BODY.Cel"));
}

}  // namespace
}  // namespace kisscut::test
