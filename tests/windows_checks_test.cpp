// Checks of the Windows build, run under wine by make check-windows: the same
// sets give the same files, exit status and redirected standard error as the
// Linux build in the C locale, Shift-JIS names become Unicode file names, and
// a run started from a terminal ends without asking for a key.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support.h"

extern char** environ;

namespace kisscut::test {
namespace {

using test::PrintTo;

// The example set below `doll/`, with `changes` made to it: a file's bytes
// replaced, or set when it is new.
std::map<std::string, std::string> ExampleSet(const std::map<std::string, std::string>& changes = {}) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : Files(fs::path(KISSCUT_EXAMPLES) / "doll")) files["doll/" + name] = bytes;
  for (const auto& [name, bytes] : changes) files[name] = bytes;
  return files;
}

struct SetCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> readOnly;  // files without write permission
  std::vector<std::string> args;
};

void LayOut(const fs::path& dir, const SetCase& set) {
  for (const auto& [name, bytes] : set.files) {
    fs::create_directories((dir / name).parent_path());
    WriteFile(dir / name, bytes);
  }
  for (const std::string& name : set.readOnly) {
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

class SameAsLinuxTest : public testing::TestWithParam<SetCase> {};

TEST_P(SameAsLinuxTest, GivesTheLinuxBuildsFilesStatusAndMessages) {
  if (TestedBuild() != Build::kWindows) GTEST_SKIP() << "runs the Windows build (make check-windows)";
  TempDir onLinux;
  TempDir onWindows;
  LayOut(onLinux.path(), GetParam());
  LayOut(onWindows.path(), GetParam());
  const RunResult linux = RunKisscut(onLinux.path(), GetParam().args, {.locale = "C", .build = Build::kLinux});
  const RunResult windows = RunKisscut(onWindows.path(), GetParam().args, {.locale = "C", .build = Build::kWindows});
  EXPECT_EQ(windows.status, linux.status);
  EXPECT_EQ(windows.err, linux.err);
  EXPECT_EQ(windows.out, linux.out);
  EXPECT_EQ(Files(onWindows.path()), Files(onLinux.path()));
}

const std::string kSheetAsCel = "%DOLL\n<SHEET.BMP\nSHEET.BMP\nSHIRT\n";

INSTANTIATE_TEST_SUITE_P(
    Sets, SameAsLinuxTest,
    testing::Values(SetCase{"example", ExampleSet(), {}, {"doll\\SET.TXT"}},
                    SetCase{"example_fixed_boxes", ExampleSet(), {}, {"-O-", "doll/SET.TXT", "doll/SHEET.BMP"}},
                    SetCase{"read_only_cel_kept", ExampleSet({{"doll/BODY.Cel", "old"}}), {"doll/BODY.Cel"},
                            {"doll\\SET.TXT"}},
                    SetCase{"output_named_like_the_sheet", ExampleSet({{"doll/SET.TXT", kSheetAsCel}}), {},
                            {"doll\\SET.TXT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsNamesTest, ShiftJisNamesBecomeUnicodeFileNames) {
  if (TestedBuild() != Build::kWindows) GTEST_SKIP() << "runs the Windows build (make check-windows)";
  // 表 (0x95 0x5C) and 十\下着 (十 is 0x8F 0x5C) in a Shift-JIS list.
  const std::string list = "%DOLL\n<SHEET.BMP\n" + Sjis("表") + "\n" + Sjis("十\\下着") + "\n";
  const SetCase set{"names", ExampleSet({{"doll/SET.TXT", list}}), {}, {"doll\\SET.TXT"}};
  TempDir onLinux;
  TempDir onWindows;
  LayOut(onLinux.path(), set);
  LayOut(onWindows.path(), set);
  // Linux names the directory with the list's bytes, Windows in Unicode
  // (which wine keeps as UTF-8).
  fs::create_directory(onLinux.path() / "doll" / Sjis("十"));
  fs::create_directory(onWindows.path() / "doll" / "十");
  const RunResult linux = RunKisscut(onLinux.path(), set.args, {.locale = "C", .build = Build::kLinux});
  const RunResult windows = RunKisscut(onWindows.path(), set.args, {.locale = "C", .build = Build::kWindows});
  EXPECT_EQ(windows.status, linux.status);
  EXPECT_EQ(windows.err, linux.err);
  const auto windowsFiles = Files(onWindows.path());
  EXPECT_TRUE(windowsFiles.contains("doll/表.Cel"));
  EXPECT_TRUE(windowsFiles.contains("doll/十/下着.Cel"));
  // Apart from the spelling of the names, the files are the same.
  std::map<std::string, std::string> asShiftJis;
  for (const auto& [name, bytes] : windowsFiles) asShiftJis[Sjis(name)] = bytes;
  EXPECT_EQ(asShiftJis, Files(onLinux.path()));
}

// Wine gives kisscut.exe started from a terminal a console of its own, as
// Windows gives one to a set dropped onto the program's icon, but one whose
// window never shows: the run asks for no key and ends. The terminal is
// script's; its input stays open and silent, as a person's would.
TEST(WindowsConsoleTest, StartedFromATerminalTheRunAsksForNoKey) {
  if (TestedBuild() != Build::kWindows) GTEST_SKIP() << "runs the Windows build (make check-windows)";
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script (util-linux) to give the run a terminal";
  TempDir dir;
  LayOut(dir.path(), SetCase{"example", ExampleSet(), {}, {}});
  const fs::path windows = std::getenv("KISSCUT_WINDOWS_BUILD");
  const std::string run = "cd '" + dir.path().string() + "' && '" + (windows / "wine-run").string() + "' '" +
                          (windows / "kisscut.exe").string() + "' doll/SET.TXT";
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string argv[] = {"timeout", "60", "script", "-qec", run, "/dev/null"};
  char* pointers[] = {argv[0].data(), argv[1].data(), argv[2].data(), argv[3].data(), argv[4].data(), argv[5].data(),
                      nullptr};
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, pointers, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  int status = -1;
  if (spawned == 0) waitpid(child, &status, 0);
  close(input[1]);
  ASSERT_EQ(spawned, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status 124: the run waited for a key";
  EXPECT_TRUE(fs::exists(dir / "doll" / "DOLL.Kcf"));
}

}  // namespace
}  // namespace kisscut::test
