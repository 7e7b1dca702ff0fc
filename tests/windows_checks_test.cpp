// Checks of the Windows build, run under wine by make check-windows: the same
// sets give the same files, exit status and redirected standard error as the
// Linux build in the C locale, and Shift-JIS names become Unicode file names.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support.h"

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

}  // namespace
}  // namespace kisscut::test
