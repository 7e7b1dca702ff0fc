// What becomes of an output, on the host of the system the tests run on and
// on the host in memory, case by case from the table every host's tests read
// (tests/hosts/outputs.txt): confinement to the set, `..`, the run's own
// files, read-only files and directories in the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "memory/memory.h"
#include "output_cases.h"
#include "platform/platform.h"

namespace kisscut::test {
namespace {

namespace fs = std::filesystem;

struct OutputCase {
  std::string line;  // as the table gives it
  std::string name;
  Existing existing = Existing::kReplace;
  OutputResult result = OutputResult::kWritten;
  std::string lands;    // empty: nowhere
  std::string earlier;  // empty: none
};

OutputResult ResultNamed(const std::string& name) {
  static const std::map<std::string, OutputResult> results = {
      {"written", OutputResult::kWritten},         {"noFileName", OutputResult::kNoFileName},
      {"noDirectory", OutputResult::kNoDirectory}, {"outsideSet", OutputResult::kOutsideSet},
      {"notAFile", OutputResult::kNotAFile},       {"readOnly", OutputResult::kReadOnly},
      {"anInput", OutputResult::kAnInput},         {"writtenBefore", OutputResult::kWrittenBefore},
      {"exists", OutputResult::kExists}};
  return results.at(name);
}

std::vector<OutputCase> Cases() {
  std::vector<OutputCase> cases;
  std::istringstream table{std::string(kOutputCases)};
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    OutputCase c;
    c.line = line;
    std::string existing, result;
    fields >> c.name >> existing >> result >> c.lands >> c.earlier;
    c.existing = existing == "keep" ? Existing::kLeave : Existing::kReplace;
    c.result = ResultNamed(result);
    if (c.lands == "-") c.lands.clear();
    cases.push_back(c);
  }
  return cases;
}

// Every entry of the set's folder and the one beside it: a file by its bytes,
// a directory as "/".
using Entries = std::map<std::string, std::string>;

const Entries kFolders = {{"set", "/"},          {"set/SET.TXT", "list"}, {"set/sheet.bmp", "sheet"},
                          {"set/RO.Cel", "ro"},  {"set/old.cel", "old"},  {"set/D.Cel", "/"},
                          {"set/sub", "/"},      {"outside", "/"}};

// A file of one piece, `text`.
std::vector<Bytes> File(std::string_view text) { return {Bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size())}; }

Name Listed(const std::string& name) { return {name, Encoding::kShiftJis}; }

// Opens the sheet `name` in the set of `host`.
std::unique_ptr<Source> SheetOf(Host& host, const std::string& name) {
  bool notRegular = false;
  return host.OpenSheet(Listed(name), true, notRegular);
}

// Runs one case on `host`, whose set is open, and checks what became of the
// output and of every entry, `entries` telling them.
template <typename Look>
void Check(const OutputCase& c, Host& host, Look entries) {
  SCOPED_TRACE(c.line);
  if (!c.earlier.empty()) {
    ASSERT_EQ(host.WriteOutput(Listed(c.earlier), File("first"), c.existing), OutputResult::kWritten);
  }
  Entries expected = entries();
  EXPECT_EQ(host.WriteOutput(Listed(c.name), File("new"), c.existing), c.result);
  if (!c.lands.empty()) expected[c.lands] = "new";
  EXPECT_EQ(entries(), expected);
}

TEST(HostOutputsTest, InMemoryAsTheTableSays) {
  for (const OutputCase& c : Cases()) {
    MemoryHost host;
    for (const auto& [path, bytes] : kFolders) {
      if (bytes == "/") {
        host.directories.insert(path);
      } else {
        host.files[path] = bytes;
      }
    }
    host.readOnly = {"set/RO.Cel"};
    ASSERT_NE(host.OpenCelNameFile(Listed("set/SET.TXT")), nullptr);
    ASSERT_NE(SheetOf(host, "sheet.bmp"), nullptr);
    Check(c, host, [&] {
      Entries now;
      for (const std::string& path : host.directories) now[path] = "/";
      for (const auto& [path, bytes] : host.files) now[path] = bytes;
      return now;
    });
  }
}

// A folder of the test's own, emptied and removed at the end.
class Folder {
 public:
  Folder() {
    path_ = fs::temp_directory_path() / ("kisscut-outputs-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() {
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }

  Entries Read() const {
    Entries entries;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
      std::ifstream file(entry.path(), std::ios::binary);
      entries[entry.path().lexically_relative(path_).generic_string()] =
          entry.is_directory() ? "/" : std::string(std::istreambuf_iterator<char>(file), {});
    }
    return entries;
  }

 private:
  fs::path path_;
};

// A path's UTF-8 bytes, as a name on the command line holds it.
Name Argument(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {std::string(text.begin(), text.end()), Encoding::kUtf8};
}

TEST(HostOutputsTest, OnThisSystemAsTheTableSays) {
  for (const OutputCase& c : Cases()) {
    Folder folder;
    for (const auto& [path, bytes] : kFolders) {
      if (bytes == "/") {
        fs::create_directory(folder.path() / path);
      } else {
        std::ofstream(folder.path() / path, std::ios::binary) << bytes;
      }
    }
    // What the program itself checks: no write permission bits (POSIX), the
    // read-only attribute (Windows).
    fs::permissions(folder.path() / "set/RO.Cel", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    NativeHost host;
    ASSERT_NE(host.OpenCelNameFile(Argument(folder.path() / "set" / "SET.TXT")), nullptr);
    ASSERT_NE(SheetOf(host, "sheet.bmp"), nullptr);
    Check(c, host, [&] { return folder.Read(); });
  }
}

#if !defined(_WIN32)
// A program under wine cannot make a link: the Windows tests have one the
// build makes (tests/windows).
TEST(HostOutputsTest, DotDotTakesALinkAwayAsWritten) {
  Folder folder;
  const fs::path set = folder.path() / "set";
  fs::create_directories(set / "deep" / "er");
  fs::create_directory_symlink("deep/er", set / "link");
  std::ofstream(set / "SET.TXT") << "list";
  std::ofstream(set / "sheet.bmp") << "sheet";
  std::ofstream(set / "deep" / "sheet.bmp") << "deep sheet";
  NativeHost host;
  ASSERT_NE(host.OpenCelNameFile(Argument(set / "SET.TXT")), nullptr);
  // Followed to its real parent, link/.. would be deep.
  const std::unique_ptr<Source> sheet = SheetOf(host, "link\\..\\sheet.bmp");
  ASSERT_NE(sheet, nullptr);
  std::string bytes(16, '\0');
  bytes.resize(sheet->Read(bytes.data(), bytes.size()));
  EXPECT_EQ(bytes, "sheet");
  EXPECT_EQ(host.WriteOutput(Listed("link\\..\\NEW.Cel"), File("new"), Existing::kReplace), OutputResult::kWritten);
  EXPECT_EQ(folder.Read()["set/NEW.Cel"], "new");
  EXPECT_FALSE(fs::exists(set / "deep" / "NEW.Cel"));
}
#endif

}  // namespace
}  // namespace kisscut::test
