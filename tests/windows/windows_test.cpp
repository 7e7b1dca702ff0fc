// Tests of the Windows host layer (windows.cpp): names to UTF-16, paths and
// drive-relative names, identity, reading, outputs replaced by rename and
// confined to the current directory, the redirected streams and the console.
#define NOMINMAX
#define NTDDI_VERSION 0x0A000006  // Windows 10 1809: pseudo consoles
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/platform.h"
#include "windows_test.h"

namespace kisscut::test {
namespace {

using test::PrintTo;  // found for the table cases declared here

namespace fs = std::filesystem;

Name Sjis(std::string_view bytes) { return {std::string(bytes), Encoding::kShiftJis}; }
Name Utf8(std::string_view bytes) { return {std::string(bytes), Encoding::kUtf8}; }

// A path's UTF-8 bytes, as a name on the command line would hold it.
std::string Bytes8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// ---------------------------------------------------------------- helpers

void Put(const fs::path& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  ASSERT_TRUE(ok && written == bytes.size()) << path;
}

std::string ReadHandle(HANDLE file) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

// The bytes of the file at `path`, or nothing when it cannot be read.
std::optional<std::string> Contents(const fs::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes = ReadHandle(file);
  CloseHandle(file);
  return bytes;
}

std::string ReadAll(File& file) {
  std::string bytes;
  char buffer[4096];
  for (size_t got; (got = file.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  return bytes;
}

// What an input holds, or nothing when it does not open.
std::optional<std::string> InputContents(const Name& name, const Directory& base = Directory()) {
  Input input = OpenInput(name, base);
  if (!input.file.IsOpen()) return std::nullopt;
  return ReadAll(input.file);
}

DWORD Attributes(const fs::path& path) { return GetFileAttributesW(path.c_str()); }

// Every entry below `dir` with what it holds and its attributes, to compare
// a directory before and after.
std::map<std::wstring, std::string> Snapshot(const fs::path& dir) {
  std::map<std::wstring, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::wstring name = fs::relative(entry.path(), dir).wstring();
    const std::string attributes = " attributes " + std::to_string(Attributes(entry.path()));
    entries[name] = (entry.is_directory() ? "directory" : Contents(entry.path()).value_or("unreadable")) + attributes;
  }
  return entries;
}

std::wstring CurrentDirectory() {
  std::array<wchar_t, 4096> path{};
  GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
  return path.data();
}

fs::path ProgramDirectory() {
  std::array<wchar_t, 4096> path{};
  GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return fs::path(path.data()).parent_path();
}

// Removes `dir` and everything in it, read-only files included.
void RemoveAll(const fs::path& dir) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(dir, ignored)) {
    SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  fs::remove_all(dir, ignored);
}

// A fresh directory, made current for the test and removed at its end.
class HostTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process numbers come back soon on Windows: the number of the directory
    // goes up until it names one that is new.
    for (int made = 1;; ++made) {
      dir_ = fs::temp_directory_path() /
             ("kisscut-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made));
      if (fs::create_directory(dir_)) break;
    }
    fs::create_directory(dir_ / "sub");
    previous_ = CurrentDirectory();
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
  }
  void TearDown() override {
    SetCurrentDirectoryW(previous_.c_str());
    RemoveAll(dir_);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
  std::wstring previous_;
};

std::vector<Bytes> Pieces(const std::vector<std::string>& texts) {
  std::vector<Bytes> pieces;
  for (const std::string& text : texts) pieces.emplace_back(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return pieces;
}

// The run's files when the inputs are `inputs`, each the file of that name
// in `directory`.
RunFiles WithInputs(const std::vector<std::string>& inputs, const Directory& directory = Directory()) {
  RunFiles files;
  for (const std::string& name : inputs) {
    Input input = OpenInput(Name{name}, directory);
    files.inputs.push_back({input.file.Id(), EntryOf(input.directory.Id(), input.leaf, input.encoding)});
  }
  return files;
}

// Writes an output against `set`: by default the current directory.
bool Write(const Name& name, const std::vector<std::string>& texts, RunFiles files = {},
           const Directory& set = Directory()) {
  return WriteOutput(name, Pieces(texts), set, files, Existing::kReplace) == OutputResult::kWritten;
}

// ---------------------------------------------------------------- names

struct NameCase {
  const char* name;
  Name path;
  std::optional<std::string> contents;  // of the file it reaches, if any
};

class NamesTest : public HostTest, public testing::WithParamInterface<NameCase> {};

TEST_P(NamesTest, ReachTheirUnicodeFileNames) {
  fs::create_directories(dir() / L"\u5341");
  Put(dir() / L"\u8868.Cel", "hyo");                // 表.Cel
  Put(dir() / L"\u5341" / L"\u4E0B\u7740", "shitagi");  // 十\下着
  Put(dir() / L"Jos\u00E9", "jose");
  Put(dir() / L"BODY.Cel", "body");
  EXPECT_EQ(InputContents(GetParam().path), GetParam().contents);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamesTest,
    testing::Values(NameCase{"shift_jis_second_byte_0x5c", Sjis("\x95\x5C.Cel"), "hyo"},
                    NameCase{"utf8", Utf8("\xE8\xA1\xA8.Cel"), "hyo"},
                    NameCase{"shift_jis_directory_with_second_byte_0x5c", Sjis("\x8F\x5C\\\x89\xBA\x92\x85"), "shitagi"},
                    NameCase{"utf8_latin", Utf8("Jos\xC3\xA9"), "jose"},
                    NameCase{"other_case", Sjis("body.cel"), "body"},
                    NameCase{"shift_jis_read_as_utf8", Utf8("\x95\x5C.Cel"), std::nullopt},
                    NameCase{"lone_lead_byte", Sjis("BODY.Cel\x95"), std::nullopt},
                    NameCase{"pair_that_is_no_character", Sjis("\x85\x40.Cel"), std::nullopt},
                    NameCase{"zero_byte", Sjis(std::string_view("BODY.Cel\0x", 10)), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, OutputsTakeTheirUnicodeFileNames) {
  fs::create_directories(dir() / L"\u5341");
  EXPECT_TRUE(Write(Sjis("\x95\x5C.Cel"), {"hyo"}));
  EXPECT_TRUE(Write(Sjis("\x8F\x5C\\\x89\xBA\x92\x85"), {"shitagi"}));
  EXPECT_TRUE(Write(Utf8("Jos\xC3\xA9.Cel"), {"jose"}));
  EXPECT_FALSE(Write(Sjis("\x85\x40.Cel"), {"none"}));
  EXPECT_FALSE(Write(Utf8("\x95\x5C.Cel"), {"none"}));
  const std::map<std::wstring, std::string> expected = {
      {L"sub", "directory attributes 16"},
      {L"\u5341", "directory attributes 16"},
      {L"\u8868.Cel", "hyo attributes " + std::to_string(Attributes(dir() / L"\u8868.Cel"))},
      {L"\u5341\\\u4E0B\u7740", "shitagi attributes " + std::to_string(Attributes(dir() / L"\u5341\\\u4E0B\u7740"))},
      {L"Jos\u00E9.Cel", "jose attributes " + std::to_string(Attributes(dir() / L"Jos\u00E9.Cel"))}};
  EXPECT_EQ(Snapshot(dir()), expected);
}

struct TrailingCase {
  const char* name;
  std::string path;
  std::optional<std::string> contents;
};

class TrailingTest : public HostTest, public testing::WithParamInterface<TrailingCase> {};

TEST_P(TrailingTest, DotsAndSpacesAfterTheLastComponentAreDropped) {
  Put(dir() / "BODY.Cel", "body");
  Put(dir() / "sub" / "SET.TXT", "list");
  EXPECT_EQ(InputContents(Sjis(GetParam().path)), GetParam().contents);
  // An output of that name is the same file, or none.
  const auto before = Snapshot(dir());
  EXPECT_EQ(Write(Sjis(GetParam().path), {"new"}), GetParam().contents.has_value());
  if (GetParam().contents) {
    EXPECT_EQ(InputContents(Sjis(GetParam().path)), "new");
  } else {
    EXPECT_EQ(Snapshot(dir()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingTest,
                         testing::Values(TrailingCase{"dot", "BODY.Cel.", "body"},
                                         TrailingCase{"dots_and_spaces", "BODY.Cel . .", "body"},
                                         TrailingCase{"in_a_directory", "sub\\SET.TXT. ", "list"},
                                         TrailingCase{"dots_only", "...", std::nullopt},
                                         TrailingCase{"no_last_component", "sub\\", std::nullopt},
                                         TrailingCase{"directory", "sub\\.", std::nullopt},
                                         TrailingCase{"spaces_and_dot_only", "sub\\ . ", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- directories

TEST_F(HostTest, ListsDirectoryIsHeldAndOutputsGoThere) {
  Put(dir() / "sub" / "SET.TXT", "list");
  Input list = OpenInput(Sjis("sub\\SET.TXT"), Directory());
  ASSERT_TRUE(list.file.IsOpen());
  EXPECT_EQ(InputContents(Sjis("SET.TXT"), list.directory), "list");
  EXPECT_TRUE(Write(Sjis("OUT.Cel"), {"out"}, {}, list.directory));
  EXPECT_EQ(Contents(dir() / "sub" / "OUT.Cel"), "out");
  // The process stays where it was.
  EXPECT_EQ(fs::path(CurrentDirectory()), dir());
  // While it is held, the directory cannot be renamed; once let go, it can.
  EXPECT_FALSE(MoveFileW((dir() / "sub").c_str(), (dir() / "moved").c_str()));
  list = Input();
  EXPECT_TRUE(MoveFileW((dir() / "sub").c_str(), (dir() / "moved").c_str()));
}

TEST_F(HostTest, AListAtARootHoldsTheRoot) {
  const fs::path root = dir().root_path();
  const fs::path list = root / ("kisscut-test-" + std::to_string(GetCurrentProcessId()) + ".txt");
  if (!CloseHandle(CreateFileW(list.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    GTEST_SKIP() << "cannot make a file in " << root;
  }
  Input input = OpenInput(Utf8(Bytes8(list)), Directory());
  const bool again = input.file.IsOpen() && InputContents(Utf8(Bytes8(list.filename())), input.directory).has_value();
  input = Input();
  DeleteFileW(list.c_str());
  EXPECT_TRUE(again);
}

// A directory on another drive than the test's own, removed at the end.
class OtherDriveTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    other_ = ProgramDirectory() / ("kisscut-test-" + std::to_string(GetCurrentProcessId()));
    if (SameDrive()) GTEST_SKIP() << "the program and the temporary directory are on one drive";
    fs::create_directories(other_ / "deeper");
    Put(other_ / "SET.TXT", "other");
    Put(dir() / "SET.TXT", "here");
    // The other drive's current directory, as a command shell keeps it.
    ASSERT_TRUE(SetEnvironmentVariableW(Variable().c_str(), other_.c_str()));
  }
  void TearDown() override {
    SetEnvironmentVariableW(Variable().c_str(), nullptr);
    HostTest::TearDown();
    RemoveAll(other_);
  }
  bool SameDrive() const { return (dir().wstring()[0] | 0x20) == (other_.wstring()[0] | 0x20); }
  std::wstring Variable() const { return {L'=', other_.wstring()[0], L':'}; }
  std::string Drive(const fs::path& path) const { return Bytes8(path).substr(0, 2); }
  const fs::path& other() const { return other_; }

 private:
  fs::path other_;
};

TEST_F(OtherDriveTest, DriveRelativeNamesResolveAsAtTheStart) {
  const Directory start = Directory::Current();
  const std::string here = Drive(dir()) + "SET.TXT";
  const std::string there = Drive(other()) + "SET.TXT";
  // The directory rooted on the start drive, named without its drive.
  const std::string rooted = Bytes8(dir()).substr(2) + "\\SET.TXT";
  for (const fs::path& moved : {dir() / "sub", other() / "deeper"}) {
    ASSERT_TRUE(SetCurrentDirectoryW(moved.c_str()));
    EXPECT_EQ(InputContents(Utf8(here), start), "here") << moved;
    EXPECT_EQ(InputContents(Utf8(there), start), "other") << moved;
    EXPECT_EQ(InputContents(Utf8(rooted), start), "here") << moved;
  }
}

TEST_F(OtherDriveTest, DriveRelativeNameHoldsThatDrivesDirectory) {
  Input input = OpenInput(Utf8(Drive(other()) + "SET.TXT"), Directory());
  ASSERT_TRUE(input.file.IsOpen());
  EXPECT_EQ(InputContents(Sjis("SET.TXT"), input.directory), "other");
}

// \\kisscut\share is a share that the build makes for the tests (under wine,
// tests/windows/CMakeLists.txt links it into the prefix).
class ShareTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!fs::is_directory(kShare)) GTEST_SKIP() << "no share \\\\kisscut\\share";
    set_ = fs::path(kShare) / ("kisscut-test-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(set_ / "doll");
    Put(set_ / "doll" / "SET.TXT", "list");
  }
  void TearDown() override {
    HostTest::TearDown();
    if (!set_.empty()) RemoveAll(set_);
  }
  static constexpr const wchar_t* kShare = L"\\\\kisscut\\share";
  fs::path set_;
};

TEST_F(ShareTest, ListOnAShareIsFoundAndFoundAgainFromTheShareRoot) {
  const std::string list = Bytes8(set_ / "doll" / "SET.TXT");
  Input input = OpenInput(Utf8(list), Directory());
  ASSERT_TRUE(input.file.IsOpen());
  EXPECT_EQ(ReadAll(input.file), "list");
  // Against the list's directory on the share, a rooted name begins at the
  // share, while the process stays in a local directory.
  const std::string rooted = "\\" + set_.filename().string() + "\\doll\\SET.TXT";
  EXPECT_EQ(InputContents(Sjis(rooted), input.directory), "list");
  // An output lies in the list's directory there.
  EXPECT_TRUE(Write(Sjis("OUT.Cel"), {"out"}, {}, input.directory));
  EXPECT_EQ(Contents(set_ / "doll" / "OUT.Cel"), "out");
}

// ---------------------------------------------------------------- files

TEST_F(HostTest, NamesOfOneFileGiveOneIdentity) {
  Put(dir() / "BODY.Cel", "body");
  Put(dir() / "OTHER.Cel", "other");
  ASSERT_TRUE(CreateHardLinkW((dir() / "LINK.Cel").c_str(), (dir() / "BODY.Cel").c_str(), nullptr));
  const FileId body = OpenInput(Sjis("BODY.Cel")).file.Id();
  EXPECT_NE(body, FileId{});
  for (const std::string& name : {std::string("body.cel"), std::string(".\\BODY.Cel"), std::string("sub\\..\\BODY.Cel"),
                                  Bytes8(dir() / "BODY.Cel"), std::string("LINK.Cel")}) {
    EXPECT_EQ(OpenInput(Sjis(name)).file.Id(), body) << name;
  }
  EXPECT_NE(OpenInput(Sjis("OTHER.Cel")).file.Id(), body);
}

TEST_F(HostTest, RegularFileIsReadSkippedAndMeasured) {
  Put(dir() / "DIGITS", "0123456789");
  Input input = OpenInput(Sjis("DIGITS"));
  ASSERT_TRUE(input.file.IsOpen());
  EXPECT_EQ(input.file.RegularLength(), 10);
  char three[3];
  EXPECT_EQ(input.file.Read(three, 3), 3u);
  EXPECT_EQ(std::string_view(three, 3), "012");
  EXPECT_EQ(input.file.Skip(4), 4u);
  EXPECT_EQ(ReadAll(input.file), "789");
  EXPECT_EQ(input.file.Skip(5), 0u);
  EXPECT_EQ(OpenInput(Sjis("DIGITS")).file.Skip(20), 10u);
}

TEST_F(HostTest, PipeIsReadAndSkippedButHasNoLength) {
  const std::string name = "\\\\.\\pipe\\kisscut-test-" + std::to_string(GetCurrentProcessId());
  const std::wstring wide(name.begin(), name.end());
  const HANDLE server = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536,
                                         65536, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  Input input = OpenInput(Sjis(name));
  DWORD written = 0;
  WriteFile(server, "abcdefghij", 10, &written, nullptr);
  CloseHandle(server);
  ASSERT_TRUE(input.file.IsOpen());
  EXPECT_EQ(input.file.RegularLength(), -1);
  EXPECT_EQ(input.file.Skip(4), 4u);
  char three[3];
  EXPECT_EQ(input.file.Read(three, 3), 3u);
  EXPECT_EQ(std::string_view(three, 3), "efg");
  EXPECT_EQ(input.file.Skip(10), 3u);
}

TEST_F(HostTest, DirectoryIsNoInput) { EXPECT_FALSE(OpenInput(Sjis("sub")).file.IsOpen()); }

// A sheet must be a regular file: a directory, a device or a pipe is refused
// as none, at once; a name that is not there is merely not opened.
TEST_F(HostTest, OnlyARegularFileIsASheet) {
  Put(dir() / "DIGITS", "0123456789");
  const std::string pipe = "\\\\.\\pipe\\kisscut-sheet-" + std::to_string(GetCurrentProcessId());
  const std::wstring wide(pipe.begin(), pipe.end());
  const HANDLE server = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536,
                                         65536, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  for (const auto& [name, opens, notRegular] : {std::tuple{std::string("DIGITS"), true, false}, {"sub", false, true},
                                                {"NUL", false, true}, {"\\\\.\\NUL", false, true}, {pipe, false, true},
                                                {"NONE", false, false}}) {
    const Input input = OpenInput(Sjis(name), Directory(), InputKind::kRegularFile);
    EXPECT_EQ(input.file.IsOpen(), opens) << name;
    EXPECT_EQ(input.notRegular, notRegular) << name;
  }
  CloseHandle(server);
}

// ---------------------------------------------------------------- outputs

std::vector<std::wstring> Names(const fs::path& dir) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().wstring());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(HostTest, OutputIsReplacedByRenameWithNothingLeftBeside) {
  Put(dir() / "OUT.Cel", "old");
  // A second name of the old file keeps the old bytes: the output's name is
  // given to a new file, the old one is not written over.
  ASSERT_TRUE(CreateHardLinkW((dir() / "OLD.Cel").c_str(), (dir() / "OUT.Cel").c_str(), nullptr));
  const std::vector<std::string> pieces = {"", "K", std::string(70000, 'a'), "iSS", std::string(65536, 'b'), "", "!"};
  ASSERT_TRUE(Write(Sjis("OUT.Cel"), pieces));
  std::string all;
  for (const std::string& piece : pieces) all += piece;
  EXPECT_EQ(Contents(dir() / "OUT.Cel"), all);
  EXPECT_EQ(Contents(dir() / "OLD.Cel"), "old");
  EXPECT_EQ(Names(dir()), (std::vector<std::wstring>{L"OLD.Cel", L"OUT.Cel", L"sub"}));
}

// Windows does not give a name to another file while the file of that name
// is open: the write fails, and its temporary file is removed.
TEST_F(HostTest, OutputOpenElsewhereIsKeptAndNothingLeftBeside) {
  Put(dir() / "OUT.Cel", "old");
  const HANDLE reader = CreateFileW((dir() / "OUT.Cel").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const bool written = Write(Sjis("OUT.Cel"), {"new"});
  CloseHandle(reader);
  EXPECT_FALSE(written);
  EXPECT_EQ(Contents(dir() / "OUT.Cel"), "old");
  EXPECT_EQ(Names(dir()), (std::vector<std::wstring>{L"OUT.Cel", L"sub"}));
}

TEST_F(HostTest, ReplacedOutputKeepsItsAttributesAndNewOneGetsNone) {
  Put(dir() / "HIDDEN.Cel", "old");
  ASSERT_TRUE(SetFileAttributesW((dir() / "HIDDEN.Cel").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(Write(Sjis("HIDDEN.Cel"), {"new"}));
  EXPECT_EQ(Contents(dir() / "HIDDEN.Cel"), "new");
  EXPECT_NE(Attributes(dir() / "HIDDEN.Cel") & FILE_ATTRIBUTE_HIDDEN, 0u);
  ASSERT_TRUE(Write(Sjis("NEW.Cel"), {"new"}));
  EXPECT_EQ(Attributes(dir() / "NEW.Cel") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
}

// Names refused as outputs, in a directory that holds the sheet and the list
// (the inputs), a read-only cel and a hard link to the sheet.
class RefusedTest : public HostTest, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedTest, LeavesEverythingAsItWas) {
  Put(dir() / "SHEET.BMP", "sheet");
  Put(dir() / "SET.TXT", "list");
  Put(dir() / "RO.Cel", "read-only");
  ASSERT_TRUE(SetFileAttributesW((dir() / "RO.Cel").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CreateHardLinkW((dir() / "LINK.Cel").c_str(), (dir() / "SHEET.BMP").c_str(), nullptr));
  std::string name = GetParam();
  if (name == "<absolute>") name = Bytes8(dir() / "NEW.Cel");
  const auto before = Snapshot(dir());
  EXPECT_FALSE(Write(Sjis(name), {"new"}, WithInputs({"SHEET.BMP", "SET.TXT"})));
  EXPECT_EQ(Snapshot(dir()), before);
  EXPECT_FALSE(fs::exists(dir().parent_path() / "NEW.Cel"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTest,
                         testing::Values("RO.Cel", "SHEET.BMP", "sheet.bmp", "SET.TXT", "LINK.Cel", "sub", "sub\\.",
                                         "<absolute>", "\\NEW.Cel", "..\\NEW.Cel", "sub\\..\\..\\NEW.Cel", "NUL",
                                         "NEW.Cel:stream", "sub:NEW.Cel", "Q:NEW.Cel", "sub\\", "..."));

// The short name Windows gives `path` besides its own, or "" when none.
std::wstring ShortLeaf(const fs::path& path) {
  std::array<wchar_t, 4096> shortPath{};
  const DWORD length = GetShortPathNameW(path.c_str(), shortPath.data(), static_cast<DWORD>(shortPath.size()));
  const std::wstring leaf = fs::path(std::wstring(shortPath.data(), length)).filename().wstring();
  return length == 0 || leaf == path.filename().wstring() ? std::wstring() : leaf;
}

// Two outputs of one run, the second named after something has happened to
// the first, LONGFILENAME.Cel, written as "first".
struct SecondNameCase {
  const char* name;
  // Does it, and gives the second output's name; "" skips the case.
  std::function<std::wstring(const fs::path& dir)> between;
  bool refused;
  std::map<std::wstring, std::string> files;  // every file at the end, by name
};

class SecondNameTest : public HostTest, public testing::WithParamInterface<SecondNameCase> {};

TEST_P(SecondNameTest, ReachingAFileWrittenBeforeIsRefused) {
  RunFiles files;
  ASSERT_EQ(WriteOutput(Sjis("LONGFILENAME.Cel"), Pieces({"first"}), Directory(), files, Existing::kReplace),
            OutputResult::kWritten);
  const std::wstring second = GetParam().between(dir());
  if (second.empty()) GTEST_SKIP() << "the disk gives no short names";
  const OutputResult result =
      WriteOutput(Utf8(Bytes8(second)), Pieces({"second"}), Directory(), files, Existing::kReplace);
  EXPECT_EQ(result, GetParam().refused ? OutputResult::kWrittenBefore : OutputResult::kWritten);
  std::map<std::wstring, std::string> found;
  for (const auto& entry : fs::directory_iterator(dir())) {
    if (entry.is_regular_file()) found[entry.path().filename().wstring()] = Contents(entry.path()).value_or("");
  }
  EXPECT_EQ(found, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondNameTest,
    testing::Values(
        SecondNameCase{"short_name", [](const fs::path& dir) { return ShortLeaf(dir / "LONGFILENAME.Cel"); }, true,
                       {{L"LONGFILENAME.Cel", "first"}}},
        SecondNameCase{"link_made_meanwhile",
                       [](const fs::path& dir) {
                         CreateHardLinkW((dir / "LINK.Cel").c_str(), (dir / "LONGFILENAME.Cel").c_str(), nullptr);
                         return std::wstring(L"LINK.Cel");
                       },
                       true, {{L"LONGFILENAME.Cel", "first"}, {L"LINK.Cel", "first"}}},
        // Another program moved the output away and put a file of its own
        // under its name: what it moved is no longer that output.
        SecondNameCase{"output_moved_and_replaced",
                       [](const fs::path& dir) {
                         MoveFileW((dir / "LONGFILENAME.Cel").c_str(), (dir / "MOVED.Cel").c_str());
                         Put(dir / "LONGFILENAME.Cel", "someone's");
                         return std::wstring(L"MOVED.Cel");
                       },
                       false, {{L"LONGFILENAME.Cel", "someone's"}, {L"MOVED.Cel", "second"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostTest, TakenTemporaryNamesArePassedOverAndLeftAlone) {
  Put(dir() / "OUT.Cel", "old");
  const long process = static_cast<long>(GetCurrentProcessId());
  const fs::path first = dir() / TemporaryName(L"OUT.Cel", process, 0);
  const fs::path second = dir() / TemporaryName(L"OUT.Cel", process, 1);
  Put(first, "someone's");
  Put(second, "someone else's");
  ASSERT_TRUE(Write(Sjis("OUT.Cel"), {"new"}));
  EXPECT_EQ(Contents(dir() / "OUT.Cel"), "new");
  EXPECT_EQ(Contents(first), "someone's");
  EXPECT_EQ(Contents(second), "someone else's");
  EXPECT_EQ(Names(dir()).size(), 4u);  // OUT.Cel, the two taken names, sub
}

TEST_F(HostTest, OutputsInsideTheCurrentDirectoryAreWritten) {
  const std::string drive = Bytes8(dir()).substr(0, 2);
  const struct {
    std::string name;
    fs::path written;
  } cases[] = {{"NEW.Cel", dir() / "NEW.Cel"},
               {"sub\\NEW.Cel", dir() / "sub" / "NEW.Cel"},
               {"sub/../UP.Cel", dir() / "UP.Cel"},
               {drive + "DRIVE.Cel", dir() / "DRIVE.Cel"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Write(Sjis(c.name), {c.name}));
    EXPECT_EQ(Contents(c.written), c.name);
  }
}

// The directory link is made by the build (tests/windows/CMakeLists.txt):
// links/inside/out leads to links/outside.
TEST(LinkTest, OutputThroughADirectoryLinkOutOfTheCurrentDirectoryIsRefusedAndDotDotTakesTheLinkAway) {
  const fs::path links = ProgramDirectory() / "links";
  if (!fs::exists(links / "inside" / "out")) GTEST_SKIP() << "no directory link made by the build";
  const std::wstring previous = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectoryW((links / "inside").c_str()));
  const bool refused = !Write(Sjis("out\\NEW.Cel"), {"new"});
  // `..` takes away the link as written: back in the current directory.
  const bool back = Write(Sjis("out\\..\\BACK.Cel"), {"back"});
  // Entered through the link, the directory it leads to is the current one.
  const bool inside = SetCurrentDirectoryW((links / "inside" / "out").c_str()) && Write(Sjis("IN.Cel"), {"in"});
  SetCurrentDirectoryW(previous.c_str());
  EXPECT_TRUE(refused);
  EXPECT_FALSE(fs::exists(links / "outside" / "NEW.Cel"));
  EXPECT_TRUE(inside);
  EXPECT_EQ(Contents(links / "outside" / "IN.Cel"), "in");
  EXPECT_TRUE(back);
  EXPECT_EQ(Contents(links / "inside" / "BACK.Cel"), "back");
  DeleteFileW((links / "outside" / "IN.Cel").c_str());
  DeleteFileW((links / "inside" / "BACK.Cel").c_str());
}

// ---------------------------------------------------------------- command line

TEST(CommandLineTest, ArgumentsAreHeldAsUtf8) {
  std::wstring arguments[] = {L"kisscut", L"\u8868\\SET.TXT", L"C:\\Users\\Jos\u00E9\\doll\\SET.TXT", L"-O-",
                              std::wstring(1, wchar_t(0xD800))};
  wchar_t* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), arguments[3].data(),
                     arguments[4].data()};
  const std::vector<Name> expected = {Utf8("kisscut"), Utf8("\xE8\xA1\xA8\\SET.TXT"),
                                      Utf8("C:\\Users\\Jos\xC3\xA9\\doll\\SET.TXT"), Utf8("-O-"),
                                      Utf8("\xEF\xBF\xBD")};
  EXPECT_EQ(CommandLine(5, argv), expected);
}

// ---------------------------------------------------------------- streams

// 作ります, as the program holds its text, and as a console shows it.
constexpr std::string_view kProgramText = "\x8D\xEC\x82\xE8\x82\xDC\x82\xB7";
constexpr std::string_view kProgramTextUtf8 = "\xE4\xBD\x9C\xE3\x82\x8A\xE3\x81\xBE\xE3\x81\x99";
// A name from a Shift-JIS list (表\SET.TXT) and one from the command line.
constexpr std::string_view kSjisName = "\x95\x5C\\SET.TXT";
constexpr std::string_view kSjisNameUtf8 = "\xE8\xA1\xA8\\SET.TXT";
constexpr std::string_view kUtf8Name = "Jos\xC3\xA9";
// More than a buffer holds.
const std::string kLong(70000, '+');

void WriteMessages() {
  const Piece pieces[] = {
      {kProgramText},
      {kSjisName, Encoding::kShiftJis, false},
      {kUtf8Name, Encoding::kUtf8, false},
      {ConsoleClosesAtExit() ? " closes" : " stays", Encoding::kShiftJis, false},
  };
  WriteText(Stream::kError, pieces);
}

void WriteToOutput(const Piece& piece) { WriteText(Stream::kOutput, std::span(&piece, 1)); }

HANDLE OpenConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

}  // namespace

int WriteStreams() {
  InitConsole();
  WriteMessages();
  WriteToOutput(Piece{"help\n"});
  WriteToOutput(Piece{kLong});
  Flush(Stream::kOutput);
  WriteToOutput(Piece{"end"});
  // What is still held is written at the end of the process.
  return 3;
}

int WriteToConsole() {
  // Windows gives a program started in a console of its own handles to it;
  // wine does not for a pseudo console, so they are opened here.
  SetStdHandle(STD_INPUT_HANDLE, OpenConsole(L"CONIN$"));
  SetStdHandle(STD_ERROR_HANDLE, OpenConsole(L"CONOUT$"));
  InitConsole();
  WriteMessages();
  Flush(Stream::kError);
  WaitForKey();
  return 4;
}

namespace {

// Starts this program as the child `mode` and returns its exit status.
// `input`, when given, is written to the console the child runs in.
std::optional<DWORD> RunChild(const wchar_t* mode, STARTUPINFOW& startup, DWORD flags, std::string_view input = {},
                              HANDLE inputPipe = nullptr) {
  PROCESS_INFORMATION process{};
  const fs::path program = ProgramDirectory() / "windows_platform_tests.exe";
  std::wstring commandLine = L"\"" + program.wstring() + L"\" " + mode;
  const bool inherit = (startup.dwFlags & STARTF_USESTDHANDLES) != 0;
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, inherit, flags, nullptr, nullptr, &startup,
                      &process)) {
    return std::nullopt;
  }
  DWORD written = 0;
  if (!input.empty()) WriteFile(inputPipe, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  // Not a measure of time: a child that hangs fails the test instead of the run.
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.hProcess, 1);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended ? std::optional(status) : std::nullopt;
}

HANDLE Inheritable(const fs::path& path, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The child's streams go to files beside the test's directories, not in one:
// wine may hold a child's directory and files a moment after it has ended.
TEST(StreamsTest, RedirectedStreamsTakeTheBytesAsTheyAre) {
  const fs::path files = fs::temp_directory_path() / ("kisscut-streams-" + std::to_string(GetCurrentProcessId()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(L"NUL", OPEN_EXISTING);
  startup.hStdOutput = Inheritable(files.wstring() + L".out", CREATE_ALWAYS);
  startup.hStdError = Inheritable(files.wstring() + L".err", CREATE_ALWAYS);
  const std::optional<DWORD> status = RunChild(kWriteStreams, startup, CREATE_NO_WINDOW);
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  const std::optional<std::string> error = Contents(files.wstring() + L".err");
  const std::optional<std::string> output = Contents(files.wstring() + L".out");
  DeleteFileW((files.wstring() + L".err").c_str());
  DeleteFileW((files.wstring() + L".out").c_str());
  EXPECT_EQ(status, 3u);
  EXPECT_EQ(error, std::string(kProgramText) + std::string(kSjisName) + std::string(kUtf8Name) + " stays");
  EXPECT_EQ(output, "help\n" + kLong + "end");
}

// The child runs in a console of its own, as a program started from
// Explorer does, but one whose window shows nowhere, as wine gives a program
// started from a terminal: it is told that its console stays. The test reads
// the console through that pseudo console, which shows its text as UTF-8,
// and presses a key in it.
TEST(ConsoleTest, ShowsTheTextAsUnicodeAndWaitsForAKey) {
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&inRead, &inWrite, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&outRead, &outWrite, nullptr, 0));
  HPCON console = nullptr;
  ASSERT_EQ(CreatePseudoConsole(COORD{200, 25}, inRead, outWrite, 0, &console), S_OK);
  std::string shown;
  std::thread reader([&] { shown = ReadHandle(outRead); });
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list(size);
  const auto attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list.data());
  InitializeProcThreadAttributeList(attributes, 1, 0, &size);
  UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console, sizeof console, nullptr,
                            nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = attributes;
  const std::optional<DWORD> status =
      RunChild(kWriteConsole, startup.StartupInfo, EXTENDED_STARTUPINFO_PRESENT, "x", inWrite);
  DeleteProcThreadAttributeList(attributes);
  ClosePseudoConsole(console);
  CloseHandle(outWrite);
  reader.join();
  CloseHandle(outRead);
  CloseHandle(inRead);
  CloseHandle(inWrite);
  EXPECT_EQ(status, 4u);
  const std::string expected =
      std::string(kProgramTextUtf8) + std::string(kSjisNameUtf8) + std::string(kUtf8Name) + " stays";
  EXPECT_NE(shown.find(expected), std::string::npos) << shown;
}

}  // namespace
}  // namespace kisscut::test
