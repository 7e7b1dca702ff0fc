// Test helpers: temporary directories, runs of the built program with their
// standard error and limits, the program's texts, and cels read back.
#include "support.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

// POSIX leaves this variable for the program to declare itself. ChildEnvironment walks it up to
// the null pointer that ends it.
extern char** environ;

namespace kisscut::test {

// mkdtemp writes the real name over the six X's in the string's own buffer, which is why it gets
// data() and why path_ is set only after the call has succeeded. When it fails, the constructor
// throws, so no object exists and the destructor never runs on an empty path.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "kisscut-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// permissions and remove_all are called in the form that takes an error_code: a failure is stored
// in `ignored` and dropped. An exception leaving a destructor would end the whole test program.
TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and directories made by a test must not stop the clean-up.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    // The add option keeps the bits already set and only adds the owner's read, write and search
    // rights. The iterator enters a directory when it advances, after this body has run, so a
    // directory closed to its owner is opened up before its contents are listed.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

// The initialiser runs before the body, so previous_ holds the old directory by the time the
// change is made. The current directory belongs to the whole process: guards must end in the
// reverse order of their making, as nested scopes do, or the wrong directory is restored.
CurrentDirGuard::CurrentDirGuard(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
CurrentDirGuard::~CurrentDirGuard() { fs::current_path(previous_); }

void WriteFile(const fs::path& path, std::string_view bytes) {
  // Binary mode keeps the bytes exactly as given, and trunc drops what an existing file held, so
  // the file ends up as `bytes` and nothing else.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check covers both steps: a stream that could not open its file is already in a failed
  // state, and write then does nothing and leaves it so.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  // For an empty file this insertion sets the fail bit of `bytes`, since no character was copied.
  // str() still returns the empty string, so an empty file is no error; only one that cannot be
  // opened throws.
  bytes << in.rdbuf();
  return bytes.str();
}

// The keys are paths relative to `dir`, such as "sub/a.cel", so the results for two different
// temporary directories can be compared with ==. Directories get no entry of their own, which
// means an empty subdirectory does not show in the map.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = ReadFile(entry.path());
  }
  return files;
}

std::string Sheet(std::string_view art, const sheetart::BmpOptions& options) {
  return sheetart::MakeBmp(sheetart::Parse(art), options);
}

// Builds a palette file of 800 bytes whatever `colours` is: 12 + 20 bytes of header and 256
// entries of 3 bytes. Entries from `colours` on stay black. `colours` may be at most 256 and
// `back` must lie in 0..255, as both index the table unchecked.
std::string Palette(int colours, int back) {
  std::vector<sheetart::Colour> table(256, sheetart::Colour{0, 0, 0});
  for (int i = 0; i < colours; ++i) table[static_cast<size_t>(i)] = sheetart::DefaultColour(i);
  // Puts the background first by exchanging two entries, not by shifting the rest. With `back` =
  // 3, entry 0 gets default colour 3, entry 3 gets default colour 0, and the other entries keep
  // their places; with 0 nothing changes.
  std::swap(table[0], table[static_cast<size_t>(back)]);
  // The length is given because the literal holds zero bytes: without it the string would end at
  // the first of them, after 6 bytes. With the 20 zeros appended next, the colour table begins at
  // byte 32.
  std::string file("KiSS\x10\x18\0\0\0\x01\x01\0", 12);
  file.append(20, '\0');
  for (const auto& c : table) file.append({static_cast<char>(c[0]), static_cast<char>(c[1]), static_cast<char>(c[2])});
  return file;
}

namespace {

// A file that takes what the child writes to one of its streams.
class Capture {
 public:
  // mkstemp creates and opens the file in one step and writes its real name into `pattern`, so
  // path_ must be copied after the call. The descriptor is for the child to write to; Read goes by
  // the path.
  Capture() {
    std::string pattern = (fs::temp_directory_path() / "kisscut-out-XXXXXX").string();
    fd_ = mkstemp(pattern.data());
    path_ = pattern;
  }
  ~Capture() {
    close(fd_);
    unlink(path_.c_str());
  }
  // A copy would hold the same descriptor and path, and the two destructors would close the one
  // and delete the other twice.
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  int fd() const { return fd_; }
  // Opens the file anew, so reading starts at byte 0. The child writes through a copy of fd_,
  // which shares its file position with this process, and reading from fd_ itself would start
  // where the child stopped.
  std::string Read() const { return ReadFile(path_); }

 private:
  int fd_ = -1;
  std::string path_;
};

// True when `item` ("NAME=value") sets a variable that one of `settings` sets too.
bool SetBy(std::string_view item, const std::vector<std::string>& settings) {
  // The '=' is kept as part of the name, so a whole name has to match: "LANG=C" gives "LANG=",
  // which "LANGUAGE=ja" does not start with.
  const std::string_view name = item.substr(0, item.find('=') + 1);
  for (const std::string& setting : settings) {
    if (setting.starts_with(name)) return true;
  }
  return false;
}

// Builds the child's environment in three layers: what the tests inherited, less any locale
// variables; then the locale the run asks for; then the run's own settings. What the program says
// in which language thus depends on the options, not on the shell that started the tests.
std::vector<std::string> ChildEnvironment(const RunOptions& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view item(*entry);
    if (item.starts_with("LC_") || item.starts_with("LANG=") || item.starts_with("LANGUAGE=")) continue;
    // The program sees only the first setting of a name: the test's own wins.
    if (SetBy(item, options.extraEnvironment)) continue;
    env.emplace_back(item);
  }
  // LC_ALL overrides LANG and the other LC_ variables. With an empty locale nothing is added here,
  // and the child gets a locale variable only if extraEnvironment holds one.
  if (!options.locale.empty()) env.push_back("LC_ALL=" + options.locale);
  env.insert(env.end(), options.extraEnvironment.begin(), options.extraEnvironment.end());
  return env;
}

// Makes the array form that execve expects, ended by a null pointer. The pointers lead into the
// strings' own buffers, so `strings` must outlive the result and must not grow or change while it
// is in use.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

namespace {

// Reads the pipe `fd` to its end a little at a time, stopping and continuing
// `child` every few reads: a write of the child blocked on the full pipe is
// then cut short and must be resumed.
std::string ReadInterrupting(int fd, pid_t child) {
  std::string bytes;
  char piece[512];
  for (int reads = 1;; ++reads) {
    const ssize_t got = read(fd, piece, sizeof piece);
    // read gives 0 once no process holds the write end open any longer. That is why RunOnce closes
    // its own copy before calling this: with that copy open, the loop would wait here for ever
    // after the child had ended.
    if (got <= 0) break;
    bytes.append(piece, static_cast<size_t>(got));
    // Eight reads of at most 512 bytes take at most 4096, the capacity RunOnce sets for the pipe,
    // so a long message is interrupted again and again and not only once.
    if (reads % 8 == 0) {
      kill(child, SIGSTOP);
      kill(child, SIGCONT);
    }
  }
  return bytes;
}

// Waits for `child`, killing it once `limit` has passed from `start`; its
// exit status (or 128 plus the signal that ended it) and its peak memory.
void WaitFor(pid_t child, std::chrono::steady_clock::time_point start, std::chrono::microseconds limit,
             RunResult& result) {
  int waitStatus = 0;
  rusage usage{};
  // With WNOHANG, wait4 returns 0 as long as the child runs, its process number once it has ended,
  // and -1 on an error; both of the latter end the loop. The same call fills in the memory use,
  // which must be taken now, as a reaped child cannot be asked again.
  while (wait4(child, &waitStatus, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() >= start + limit) {
      kill(child, SIGKILL);
      // This second wait blocks until the killed child is gone, so that no zombie is left and
      // waitStatus and usage are filled in. If the child ended by itself just before the kill, its
      // true status is what arrives here.
      wait4(child, &waitStatus, 0, &usage);
      break;
    }
    usleep(100);
  }
  // An exit with 3 gives 3, and a child killed at the time limit gives 128 + 9 = 137, as a shell
  // would report it. WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked
  // first.
  result.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
  // Linux counts ru_maxrss in KiB, so the value needs no conversion.
  result.peakKiB = usage.ru_maxrss;
}

}  // namespace

namespace {

// The Windows build that make check-windows names, or none.
const char* WindowsBuild() { return std::getenv("KISSCUT_WINDOWS_BUILD"); }

// The program a run executes and its arguments before `args`: kisscut, or
// the Windows build's wine-run with kisscut.exe.
std::pair<std::string, std::vector<std::string>> Command(Build build) {
  if (build == Build::kLinux) return {KISSCUT_BINARY, {"kisscut"}};
  // Must come before the path below is made, since an fs::path cannot be built from a null
  // pointer.
  if (WindowsBuild() == nullptr) throw std::runtime_error("KISSCUT_WINDOWS_BUILD names no Windows build");
  const fs::path windows = WindowsBuild();
  return {(windows / "wine-run").string(), {"wine-run", (windows / "kisscut.exe").string()}};
}

}  // namespace

// Only whether the variable is set counts, not what it holds: one set to an empty value still
// selects the Windows build.
Build TestedBuild() { return WindowsBuild() != nullptr ? Build::kWindows : Build::kLinux; }

// The name by which the program's own messages call it, for use in expected texts. A build in
// /opt/win gives Z:\opt\win\kisscut.exe. The path is made absolute and freed of "." and ".."
// first, as the variable may hold a relative one. For the Windows build the variable must be set.
std::string ProgramName(Build build) {
  if (build == Build::kLinux) return "kisscut";
  // Wine's drive Z: is the Unix root.
  std::string path = "Z:" + (fs::absolute(WindowsBuild()) / "kisscut.exe").lexically_normal().string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

namespace {

// Runs the program once in a child process and gathers what it left behind. All that needs memory
// or may throw is prepared before the fork; the child then only makes system calls up to execve;
// the parent reads the pipe, if there is one, waits, and reads the capture files last.
RunResult RunOnce(const fs::path& dir, const std::vector<std::string>& args, const RunOptions& options) {
  Capture err;
  Capture out;
  auto [program, argv] = Command(options.build);
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env = ChildEnvironment(options);
  // `argv` and `env` are complete here and must not change any more, because the pointers lead
  // into their strings. They are named variables for the same reason: the pointers are used as
  // late as execve.
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(env);
  const std::string directory = dir.string();
  // Replaces only the file that is executed. The argument list keeps the argv[0] that Command
  // chose.
  if (!options.program.empty()) program = options.program.string();
  int pipeEnds[2] = {-1, -1};
  // O_CLOEXEC closes both original ends when execve succeeds. The copy that dup2 makes as the
  // child's standard error does not inherit the flag, so that copy is the only end the program
  // holds. The test order matters too: pipe2 is not called at all when errors go to a file.
  if (options.errors != ErrorSink::kFile && pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  // A pipe normally holds far more than a message. Cut down to 4096 bytes it fills soon, and the
  // child's write blocks, which is the state ReadInterrupting needs.
  if (options.errors == ErrorSink::kInterruptedPipe) fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096);
  // With the read end closed before the fork, no process holds one, and every write of the child
  // to its standard error raises SIGPIPE or, where that is ignored, fails with EPIPE. The -1 keeps
  // the end from being closed a second time below. result.err stays empty for such a run.
  if (options.errors == ErrorSink::kClosedPipe) {
    close(pipeEnds[0]);
    pipeEnds[0] = -1;
  }

  // Taken before the fork, so the time limit also covers the child's own set-up and the start of
  // the program.
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(options.errors == ErrorSink::kFile ? err.fd() : pipeEnds[1], STDERR_FILENO);
    dup2(out.fd(), STDOUT_FILENO);
    // Changing directory in the child leaves the tests' own current directory alone. It happens
    // before the change of user, so the tests' rights decide whether the directory can be entered,
    // and before execve, so a relative program path is looked up from `directory`. _exit skips the
    // exit handlers and stream buffers copied from the test process.
    if (chdir(directory.c_str()) != 0) _exit(126);
    // Soft and hard limit get the same value, so the program cannot raise it again unless it is
    // privileged. Being set in the child, it leaves the tests themselves unlimited.
    if (options.addressSpaceLimit) {
      const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.fileSizeLimit) {
      // The signal a write past the limit sends ends the program unless the
      // program itself ignores it, whatever the tests ignore.
      signal(SIGXFSZ, SIG_DFL);
      // The limit holds for every regular file the child writes, and the capture files for
      // standard output and standard error are among them.
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.user) {
      // The order is needed: once setuid has given up root, the process may no longer change its
      // groups. setgroups comes first, or the program would keep the tests' supplementary groups
      // and the access they give. In `user`, first is the user number and second the group number.
      if (setgroups(0, nullptr) != 0 || setgid(options.user->second) != 0 || setuid(options.user->first) != 0) {
        _exit(125);
      }
    }
    execve(program.c_str(), argvPointers.data(), envPointers.data());
    // Reached only when execve failed, since on success it does not return. So 125 tells of a
    // failed change of user, 126 of the directory and 127 of the program, unless the program
    // itself ends with one of these.
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  RunResult result;
  // The pipe is emptied before the wait, not after: a child blocked on a full pipe would never
  // end, and WaitFor would kill it at the limit.
  if (options.errors == ErrorSink::kInterruptedPipe) result.err = ReadInterrupting(pipeEnds[0], child);
  if (pipeEnds[0] >= 0) close(pipeEnds[0]);
  WaitFor(child, start, options.killAfter, result);
  // Read after WaitFor, when the child has ended and its writes are all in the files. The capture
  // files are deleted when this function returns, so their contents must be copied into `result`
  // here.
  if (options.errors == ErrorSink::kFile) result.err = err.Read();
  result.out = out.Read();
  return result;
}

// True when wine itself failed to start a run, before kisscut.exe could
// write a byte: now and then its server refuses a new program, saying so or
// (its debug channels off) ending with a failure status and not a word.
// kisscut.exe writes at least a line before every failure status, so a
// silent failure where its messages could be read is wine's.
bool WineFailed(const RunResult& result, const RunOptions& options) {
  if (result.err.starts_with("wine")) return true;
  // With a closed pipe err is always empty, so silence says nothing there and the run is taken as
  // the program's own.
  return result.status != 0 && result.err.empty() && options.errors != ErrorSink::kClosedPipe;
}

}  // namespace

// Runs the program as `options` ask and splits its messages for the tests. result.err keeps the
// whole text; design and summary are copies of its two parts.
RunResult RunKisscut(const fs::path& dir, const std::vector<std::string>& args, const RunOptions& options) {
  RunResult result = RunOnce(dir, args, options);
  // At most three runs in all, and never a second one for the Linux build. Each try has capture
  // files of its own but the same directory. If the third fails too, its result is returned as it
  // is, for the test to judge.
  for (int retry = 0; retry < 2 && options.build == Build::kWindows && WineFailed(result, options); ++retry) {
    result = RunOnce(dir, args, options);
  }
  std::tie(result.design, result.summary) = SplitAtSummary(result.err);
  return result;
}

long StartingPeakKiB() {
  // The static variable is set on the first call only, so the program is run once per test process
  // however often the value is asked for.
  static const long peak = RunKisscut(fs::temp_directory_path(), {ProgramName(), "--version"}).peakKiB;
  return peak;
}

// newlocale builds a locale object without switching the process to it, so asking changes nothing
// for the tests that follow. The object belongs to the caller and has to be freed.
bool LocaleExists(const std::string& name) {
  const locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

namespace {

// `text` from character set `from` in character set `to`.
std::string Convert(std::string_view text, const char* from, const char* to) {
  // iconv_open takes the target first and the source second, the reverse of this function's own
  // parameters.
  iconv_t cd = iconv_open(to, from);
  std::string out(text.size() * 2 + 4, '\0');
  // iconv wants a pointer to non-const input, though it only moves the pointer and leaves the text
  // as it is.
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* at = out.data();
  size_t outLeft = out.size();
  // iconv moves both pointers forward and counts both sizes down, so outLeft ends as the unused
  // part of the buffer. A 20-byte text has a 44-byte buffer; if 30 are left, the result is its
  // first 14.
  const size_t result = iconv(cd, &in, &inLeft, &at, &outLeft);
  // Closed before the result is looked at, so the descriptor is released on the path that throws
  // as well.
  iconv_close(cd);
  if (result == static_cast<size_t>(-1)) throw std::runtime_error(std::string("not convertible to ") + to);
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

// CP932 is Microsoft's form of Shift-JIS. The expected Japanese texts below are written in UTF-8
// and go through here; a character CP932 lacks throws instead of being dropped.
std::string Sjis(std::string_view utf8) { return Convert(utf8, "UTF-8", "CP932"); }

// The name under which a file called `shiftJis` by the program is found on the Unix side. Linux
// takes file names as plain bytes, so they stay as they are; for the Windows build the name is
// looked for in UTF-8.
std::string OnDisk(std::string_view shiftJis, Build build) {
  return build == Build::kLinux ? std::string(shiftJis) : Convert(shiftJis, "CP932", "UTF-8");
}

std::string ShortName(const fs::path& dir, const std::string& leaf) {
  if (TestedBuild() == Build::kLinux) return "";
  // `dir` and `leaf` go into the shell command between single quotes, which keep blanks and other
  // special characters whole, so neither may contain a single quote itself.
  const std::string command = "cd '" + dir.string() + "' && '" + (fs::path(WindowsBuild()) / "wine-run").string() +
                              "' cmd /c dir /x '" + leaf + "' 2>/dev/null";
  // A line of the listing ends in the short name, when there is one, and the
  // name: `2027/01/02  01:38   6 LONG~LSK.CEL LONGFILENAME.Cel`. A run that
  // wine could not start lists nothing, and is started again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    FILE* listing = popen(command.c_str(), "r");
    if (listing == nullptr) continue;
    std::string lines;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, listing)) > 0;) lines.append(buffer, got);
    pclose(listing);
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      // cmd ends its lines with a carriage return and a line feed. getline takes off only the
      // latter, and the comparison with `leaf` would fail on the other.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The blank before the name makes the whole name match: a search for B.CEL passes over a
      // line that ends in AB.CEL.
      if (!line.ends_with(" " + leaf)) continue;
      // Cuts off the name and one blank, so the example line ends in LONG~LSK.CEL, which is then
      // taken as its last word. Where there is no short name, what comes out is some other column,
      // such as the size, or nothing; it has no '~', and the result is "".
      line.resize(line.size() - leaf.size() - 1);
      const std::string alias = line.substr(line.find_last_of(' ') + 1);
      return alias.find('~') != std::string::npos ? alias : "";
    }
  }
  return "";
}

const std::string_view kBannerUtf8 =
    "kisscut : ビットマップから KiSS のセルとパレットを作ります\n"
    "製作 : kisscut プロジェクト\n"
    "作者 : kisscut の開発者一同\n";

namespace {

// The Japanese text `utf8` as the program writes it, or the English `english`.
std::string Said(Language language, std::string_view utf8, std::string_view english) {
  // Only fixed text passes through here. Names from a test are joined on outside of it as raw
  // bytes, in the functions below too, because they may already be in Shift-JIS and would not
  // survive a second conversion.
  return language == kJa ? Sjis(utf8) : std::string(english);
}

}  // namespace

std::string Banner(Language language) {
  return Said(language, kBannerUtf8,
              "kisscut: makes KiSS cels and a KiSS palette from a bitmap\n"
              "Made by the kisscut project\n"
              "Written by the kisscut developers\n");
}

std::string Stats(long fileSize, int colours, int width, int height) {
  std::ostringstream text;
  text << "FileSize = " << fileSize << " \n"
       << "n_Color  = " << colours << " \n"
       << "Lx       = " << width << " \n"
       << "Ly       = " << height << " \n"
       << "ALx = " << (width + 3) / 4 * 4 << " \n";
  return text.str();
}

// The language is taken but has no name, as this line is the same in both.
std::string MakeLine(std::string_view dib, std::string_view list, Language) {
  return "make Cel from " + std::string(dib) + " & " + std::string(list) + "\n";
}

std::string UsageText(std::string_view program, Language language) {
  const std::string name(program);
  return language == kJa ? Sjis("使用法 : ") + name +
                               Sjis(" CelNameFile [DIBFIle]\nCelNameFile = Cel の名前の定義ファイル\n"
                                    "DIBFIle     = DIB ファイル\n")
                         : "Usage: " + name +
                               " CelNameFile [DIBFIle]\nCelNameFile = the file that names the cels\n"
                               "DIBFIle     = the sheet, a BMP or PNG file\n";
}

std::string InvalidOptionText(std::string_view option, Language language) {
  return Said(language, "無効なオプションです : ", "Not an option: ") + std::string(option) + "\n";
}

std::string ListCannotBeOpenedText(std::string_view list, Language language) {
  return language == kJa ? Sjis("セルの名前のファイル ") + std::string(list) + Sjis(" が開けません\n")
                         : "Cannot open the cel name file " + std::string(list) + ".\n";
}

std::string ListNamesNoSheetText(std::string_view list, Language language) {
  return language == kJa
             ? Sjis("セルの名前のファイル ") + std::string(list) + Sjis(" に絵のファイルの名前 (< の行) がありません\n")
             : "The cel name file " + std::string(list) + " names no sheet (a line that begins with <).\n";
}

std::string SheetCannotBeOpenedText(std::string_view sheet, Language language) {
  return language == kJa ? Sjis("絵のファイル ") + std::string(sheet) + Sjis(" が開けません\n")
                         : "Cannot open the sheet " + std::string(sheet) + ".\n";
}

std::string SheetNotRegularText(std::string_view sheet, Language language) {
  return language == kJa ? Sjis("絵のファイル ") + std::string(sheet) +
                               Sjis(" は普通のファイルではありません (フォルダ、デバイス、パイプなど)\n")
                         : "The sheet " + std::string(sheet) + " is not a regular file (a directory, a device or a pipe, say).\n";
}

std::string SheetWithoutHeaderText(std::string_view sheet, Language language) {
  return language == kJa ? Sjis("絵のファイル ") + std::string(sheet) + Sjis(" は BMP のファイルヘッダ (14 バイト) より短いです\n")
                         : "The sheet " + std::string(sheet) + " is shorter than a BMP file header (14 bytes).\n";
}

std::string SheetSizeBelowMinimumText(std::string_view sheet, long size, Language language) {
  const std::string number = std::to_string(size);
  return language == kJa ? Sjis("絵のファイル ") + std::string(sheet) + Sjis(" は BMP ではありません (大きさの欄が ") + number +
                               Sjis(" で、58 より小さいです)\n")
                         : "The sheet " + std::string(sheet) + " is no BMP file: its size field says " + number +
                               ", less than 58.\n";
}

std::string SheetShortText(std::string_view sheet, long needed, long held, Language language) {
  const std::string should = std::to_string(needed), has = std::to_string(held);
  return language == kJa ? Sjis("絵のファイル ") + std::string(sheet) + Sjis(" が途中で切れています (") + should +
                               Sjis(" バイトのはずが ") + has + Sjis(" バイトです)\n")
                         : "The sheet " + std::string(sheet) + " ends early: it should have " + should +
                               " bytes and has " + has + ".\n";
}

// The three numbers are all of type long, so the compiler will not notice two of them exchanged.
// Both languages print them in the order of the parameters.
std::string SheetPastSizeFieldText(std::string_view sheet, long sizeField, long needed, long length,
                                   Language language) {
  const std::string name(sheet), field = std::to_string(sizeField), take = std::to_string(needed);
  const std::string has = std::to_string(length);
  if (language == kJa) {
    return Sjis("絵のファイル ") + name + Sjis(" が壊れています (大きさの欄は ") + field + Sjis(" バイトですが、色の表と点の行には ") +
           take + Sjis(" バイト要ります。ファイルは ") + has + Sjis(" バイトです)\n");
  }
  return "The sheet " + name + " is damaged: its size field says " + field + " bytes, but its colour table and rows take " +
         take + "; the file has " + has + " bytes.\n";
}

std::string RunLengthDamagedText(DibFault fault, std::string_view sheet, int x, int y, Language language) {
  const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  // The Japanese opening leaves a bracket open, and the Japanese text of each case below closes it
  // just before the line end. A new case has to do the same.
  const std::string ja = Sjis("絵のファイル ") + std::string(sheet) + Sjis(" が壊れています (ランレングス圧縮 (RLE) の");
  const std::string en = "The sheet " + std::string(sheet) + " is damaged: ";
  switch (fault) {
    case DibFault::kRunLengthTopDown:
      return language == kJa ? ja + Sjis("行が上の行から並んでいますが、BMP ではそうできません)\n")
                             : en + "its rows are run-length encoded (RLE) and stored top row first, which no BMP file may do.\n";
    case DibFault::kRunPastRow:
      return language == kJa ? ja + " " + at + Sjis(" からの連続が行の端を越えています)\n")
                             : en + "a run of its run-length encoded (RLE) rows at " + at + " goes past the row's end.\n";
    case DibFault::kMovePastPicture:
      return language == kJa ? ja + " " + at + Sjis(" からの移動 (デルタ) が絵の外に出ます)\n")
                             : en + "a move (delta) of its run-length encoded (RLE) rows from " + at +
                                   " leads out of the picture.\n";
    case DibFault::kPastLastRow:
      return language == kJa ? ja + Sjis("行が最後の行を越えて続いています)\n")
                             : en + "its run-length encoded (RLE) rows go on past the last row.\n";
    case DibFault::kNoEndOfBitmap:
      return language == kJa ? ja + Sjis("行が終わりの印の前で切れています)\n")
                             : en + "its run-length encoded (RLE) rows end before their end mark.\n";
    default: return "";
  }
}

// Statuses without a text here, 5 or 10 for example, give an empty string.
std::string SheetText(int status, Language language) {
  switch (status) {
    case 4: return Said(language, "メモリが不足しています\n", "There is not enough memory for the sheet.\n");
    case 6: return Said(language, "絵の縦が長過ぎます\n", "The sheet is higher than 600 rows.\n");
    case 7: return Said(language, "数が多過ぎます\n", "The sheet has more than 256 colours.\n");
    case 8:
      return Said(language, "1、4、8、32 ビットのビットマップのみ対応しています。PNG か 8 ビット (256 色) の BMP で保存し直してください\n",
                  "Only BMP sheets of 1, 4, 8 or 32 bits per pixel can be cut: save the sheet as PNG or as an 8-bit "
                  "(256-colour) BMP.\n");
    case 9:
      return Said(language, "無圧縮か RLE8、RLE4 のビットマップのみ対応しています。PNG か無圧縮の 8 ビットの BMP で保存し直してください\n",
                  "Only BMP sheets uncompressed or compressed as RLE8 or RLE4 can be cut: save the sheet as PNG or as "
                  "an uncompressed 8-bit BMP.\n");
    case 11: return Said(language, "絵の大きさが正しくありません\n", "The sheet's width or height is not right.\n");
    default: return "";
  }
}

std::string PngWithoutHeaderText(std::string_view sheet, Language language) {
  return language == kJa ? Sjis("絵のファイル ") + std::string(sheet) + Sjis(" は PNG の署名とヘッダ (33 バイト) より短いです\n")
                         : "The sheet " + std::string(sheet) + " is shorter than a PNG signature and header (33 bytes).\n";
}

// `chunk` appears in the text of five faults: a wrong checksum, a chunk out of place, missing, of
// a wrong length, or unknown. For the others it is ignored and may be empty.
std::string PngDamagedText(PngFault fault, std::string_view sheet, std::string_view chunk, Language language) {
  const std::string name(sheet), type(chunk);
  const std::string ja = Sjis("PNG の絵のファイル ") + name + Sjis(" が壊れています : ");
  const std::string en = "The PNG sheet " + name + " is damaged: ";
  switch (fault) {
    case PngFault::kTruncated:
      return language == kJa ? ja + Sjis("最後のチャンク (IEND) の前で切れています\n")
                             : en + "it ends before its last chunk (IEND).\n";
    case PngFault::kBadChunk:
      return language == kJa ? ja + Sjis("PNG にありえない長さか種類のチャンクがあります\n")
                             : en + "a chunk has a length or a type no PNG chunk has.\n";
    case PngFault::kBadHeader:
      return language == kJa ? ja + Sjis("ヘッダ (IHDR) がないか、PNG にありえない値があります\n")
                             : en + "its header (IHDR) is missing or holds values no PNG file has.\n";
    case PngFault::kBadCrc:
      return language == kJa ? ja + type + Sjis(" チャンクのチェックサム (CRC) が違います\n")
                             : en + "the checksum (CRC) of its " + type + " chunk is wrong.\n";
    case PngFault::kChunkOutOfPlace:
      return language == kJa ? ja + Sjis("チャンクの順序が違います (") + type + Sjis(" チャンクがあってはならない所にあります)\n")
                             : en + "its chunks are out of order (a " + type + " chunk where none may stand).\n";
    case PngFault::kChunkMissing:
      return language == kJa ? ja + Sjis("なくてはならない ") + type + Sjis(" チャンクがありません\n")
                             : en + "it lacks the " + type + " chunk it must have.\n";
    case PngFault::kBadChunkLength:
      return language == kJa ? ja + type + Sjis(" チャンクの長さが正しくありません\n")
                             : en + "its " + type + " chunk has a length it cannot have.\n";
    case PngFault::kUnknownCriticalChunk:
      // Does not begin with the common opening, since that calls the file damaged: here the file
      // may be in order and merely hold something kisscut does not know.
      return language == kJa ? Sjis("PNG の絵のファイル ") + name + Sjis(" には、kisscut の知らない、絵に欠かせない ") + type +
                                   Sjis(" チャンクがあります\n")
                             : "The PNG sheet " + name + " holds a " + type +
                                   " chunk, which its picture needs and kisscut does not know.\n";
    case PngFault::kBadCompressedData:
      return language == kJa ? ja + Sjis("圧縮された絵のデータ (IDAT) を展開できません\n")
                             : en + "its compressed picture data (IDAT) cannot be unpacked.\n";
    default: return "";
  }
}

// Indexes count from 0, so a palette of 16 colours ends at index 15, and 16 is the first index
// past it.
std::string PngIndexPastPaletteText(std::string_view sheet, int x, int y, int index, int colours, Language language) {
  const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return language == kJa ? Sjis("PNG の絵のファイル ") + std::string(sheet) + Sjis(" が壊れています : ") + at +
                               Sjis(" の点の色番号が ") + std::to_string(index) + Sjis(" ですが、パレットには ") +
                               std::to_string(colours) + Sjis(" 色しかありません\n")
                         : "The PNG sheet " + std::string(sheet) + " is damaged: the pixel at " + at + " has colour index " +
                               std::to_string(index) + ", but the palette has only " + std::to_string(colours) +
                               " colours.\n";
}

std::string PngTooManyColoursText(int colours, Language language) {
  const std::string count = std::to_string(colours);
  return language == kJa ? Sjis("絵の色が ") + count + Sjis(" 色あります。256 色以下に減らしてから保存し直してください\n")
                         : "The sheet has " + count + " colours: reduce it to 256 colours and save it again.\n";
}

// In English this equals ListCannotBeOpenedText; the Japanese differs and does not name the list,
// so `list` is unused there.
std::string CannotOpenListText(std::string_view list, Language language) {
  return language == kJa ? Sjis("セルの名前が書かれたファイルが無効です\n")
                         : "Cannot open the cel name file " + std::string(list) + ".\n";
}

// The end of each range comes before its start, in the parameters and in the text: (5, 12, 10, 7,
// 7) gives "(5=12-10,7-7)". The English opening brings its own blank before the bracket, while the
// Japanese has none.
std::string TooSmallText(int m, int x1, int x0, int y1, int y0, Language language) {
  return Said(language, "セルが小さ過ぎます", "Too small for a cel ") + "(" + std::to_string(m) + "=" +
         std::to_string(x1) + "-" + std::to_string(x0) + "," + std::to_string(y1) + "-" + std::to_string(y0) + ")\n";
}

namespace {

// True when `line` (its end included) is the summary's line of frames and cels.
bool IsCutLine(std::string_view line) {
  // The Japanese in Shift-JIS, as a console of that character set shows it,
  // or in UTF-8.
  const auto japanese = [](std::string_view utf8, bool sjis) { return sjis ? Sjis(utf8) : std::string(utf8); };
  for (const bool sjis : {true, false}) {
    if (line == CutText(0, 0, kEn) || line == japanese("セルに切り抜く枠が一つも見つかりませんでした\n", sjis)) return true;
    size_t at = 0;
    // Passes over a run of digits at `at` and is true only if there was at least one. Together
    // with `text`, which moves on only when its words match, it reads a line from left to right in
    // one chain of &&.
    const auto digits = [&] {
      const size_t from = at;
      while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
      return at > from;
    };
    const auto text = [&](std::string_view expected) {
      if (line.substr(at, expected.size()) != expected) return false;
      at += expected.size();
      return true;
    };
    if (digits() && text(japanese(" 個の枠を ", sjis)) && digits() &&
        text(japanese(" 個のセルに切り抜きました\n", sjis)) && at == line.size()) {
      return true;
    }
    // The Japanese attempt may have moved past the number before it failed, so the English one has
    // to start again from the front.
    at = 0;
    // For "1 frame cut into 12 cels.\n" the steps take "1", " frame cut into ", "12" and "
    // cels.\n". Whether singular and plural suit the numbers is not checked here. The test that
    // follows refuses a line with anything left over.
    const bool english = digits() && (text(" frames cut into ") || text(" frame cut into ")) && digits() &&
                         (text(" cels.\n") || text(" cel.\n"));
    if (english && at == line.size()) return true;
  }
  return false;
}

}  // namespace

// The first part holds the lines before the summary's first line, the second that line and all
// after it, so the two joined give `err` again. "a\n2 frames cut into 3 cels.\nb\n" splits after
// "a\n". With no such line, everything is in the first part.
std::pair<std::string, std::string> SplitAtSummary(std::string_view err) {
  for (size_t at = 0; at < err.size();) {
    const size_t end = err.find('\n', at);
    // A last piece without a line end is not taken for the summary: IsCutLine compares the line
    // end too, and a message cut short has none.
    if (end == std::string_view::npos) break;
    if (IsCutLine(err.substr(at, end + 1 - at))) return {std::string(err.substr(0, at)), std::string(err.substr(at))};
    at = end + 1;
  }
  return {std::string(err), ""};
}

// With no frames, `cels` is ignored and a sentence of its own is used. Otherwise each number picks
// its own plural: (1, 2) gives "1 frame cut into 2 cels.". IsCutLine repeats these words to
// recognise the line, so a change here must be made there as well.
std::string CutText(int frames, int cels, Language language) {
  if (frames == 0) return Said(language, "セルに切り抜く枠が一つも見つかりませんでした\n", "No frame was found to cut into a cel.\n");
  const std::string f = std::to_string(frames), c = std::to_string(cels);
  if (language == kJa) return f + Sjis(" 個の枠を ") + c + Sjis(" 個のセルに切り抜きました\n");
  return f + (frames == 1 ? " frame" : " frames") + " cut into " + c + (cels == 1 ? " cel.\n" : " cels.\n");
}

std::string PairsText(const std::vector<PairNote>& pairs, Language language) {
  std::string text;
  for (const PairNote& pair : pairs) {
    if (!text.empty()) text += Said(language, "、", "; ");
    const std::string at = "(" + std::to_string(pair.x) + ", " + std::to_string(pair.y) + ")";
    text += language == kJa ? pair.cel + Sjis(" と ") + pair.partner + " : " + at + Sjis(" の色 ") + pair.colour +
                                  Sjis(" の印で組にしました")
                            : pair.cel + " and " + pair.partner + ", a pair marked in colour " + pair.colour + " at " + at;
  }
  // No pairs give an empty string without even a line end, so a test can add this text to its
  // expectation whether or not the sheet has pairs.
  return text.empty() ? text : text + Said(language, "\n", ".\n");
}

namespace {

std::string Listed(const std::vector<std::string>& names, Language language) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : Said(language, "、", ", ")) + name;
  return text;
}

}  // namespace

std::string UnnamedText(const std::vector<std::string>& names, Language language) {
  return Said(language, "リストの名前が足りないので、自動で名前を付けました : ",
              "The list ran out of names; named automatically: ") +
         Listed(names, language) +
         Said(language,
              "。枠ごとに名前をリストに書き足してください (枠は左上の角で、上の行から、行の中は左から順に数えます)\n",
              ". Add a name to the list for each frame, in the order they are met: by top-left corner, row by row "
              "from the top, each row from the left.\n");
}

std::string UnusedText(const std::vector<std::string>& names, Language language) {
  return Said(language, "リストの名前が枠より多く、次の名前の枠がありません : ",
              "The list names more cels than the sheet has frames; no frame took ") +
         Listed(names, language) +
         Said(language, "。枠が足りないか、名前が余っていないか確かめてください\n", ". Is a frame missing, or a name left over?\n");
}

std::string TooSmallPiecesText(long count, Language language) {
  if (language == kJa) {
    return std::to_string(count) +
           Sjis(" 個の断片がセルには小さ過ぎます。枠の線が切れているか、ぼかされているかもしれません。"
                "枠は一色で幅 1 ピクセルの、切れ目のない線です\n");
  }
  return count == 1 ? "1 piece too small for a cel: is a frame line broken, or soft-edged? A frame is one colour, one "
                      "pixel wide, without gaps.\n"
                    : std::to_string(count) +
                          " pieces too small for a cel: are the frame lines broken, or soft-edged? A frame is one "
                          "colour, one pixel wide, without gaps.\n";
}

std::string CornerFrameText(int x1, int y1, Language language) {
  const std::string to = "(" + std::to_string(x1) + ", " + std::to_string(y1) + ")";
  return language == kJa ? Sjis("左上の点の色が (0, 0) から ") + to +
                               Sjis(" の枠の色でもあるので、背景の色とされました。絵の周りに背景の余白を残し、"
                                    "左上の点は背景にしてください\n")
                         : "The top-left pixel's colour is also a frame's, from (0, 0) to " + to +
                               ", and is taken for the background: leave a margin of background round the sheet, the "
                               "top-left pixel in it.\n";
}

std::string SoftMarkerText(int x, int y, std::string_view colour, Language language) {
  const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return language == kJa ? at + Sjis(" の枠の印の色 ") + std::string(colour) +
                               Sjis(" は、枠の色と背景の色の中間の色です。枠の線がぼかされているかもしれません。"
                                    "枠はアンチエイリアスなしで描き、組の印には別の色を使ってください\n")
                         : "The frame at " + at + " is marked in colour " + std::string(colour) +
                               ", a blend of its frame's colour and the background's: are the frame lines "
                               "soft-edged? Draw frames without smoothing (anti-aliasing), and mark a pair in a "
                               "colour of its own.\n";
}

std::string EdgeColoursText(int count, Language language) {
  const std::string n = std::to_string(count);
  return language == kJa ? Sjis("絵の端に、背景 (左上の点) の色のほかに ") + n +
                               Sjis(" 色あります。背景にぼかしやノイズがあるかもしれません。背景は左上の点の一色で塗ってください\n")
                         : "The sheet's edge holds " + n +
                               " colours besides the background's (the top-left pixel's): is the background shaded "
                               "or noisy? Fill it with that one colour.\n";
}

std::string PaletteCharactersText(std::string_view name, Language language) {
  return language == kJa
             ? Sjis("パレットの名前 ") + std::string(name) +
                   Sjis(" に英字、数字、_、-、. 以外の文字があります。smooch はこのような名前を読み違え (%PAL~1 を pal "
                        "と読みます)、セットを開けません。これらの文字だけの名前にしてください\n")
             : "The palette's name " + std::string(name) +
                   " holds characters other than letters, digits, _, - and .: smooch misreads such a name (it reads "
                   "%PAL~1 as pal) and fails the set; use only those characters.\n";
}

namespace {

// The common text for cels and palettes. `what` and `whatJa` are the same opening in English and
// in UTF-8 Japanese, each with its blank at the end; `ext` includes its dot and is named twice in
// the message.
std::string ExtensionText(std::string_view what, std::string_view whatJa, std::string_view name, std::string_view ext,
                          Language language) {
  const std::string e(ext);
  return language == kJa ? Sjis(whatJa) + std::string(name) + " " + Sjis("が ") + e +
                               Sjis(" (大文字でも小文字でも) で終わっていません。UltraKiss は \"unknown file extension\" "
                                    "として受け付けず、QKiSS と smooch は読み込みません。") +
                               e + Sjis(" で終わる名前にしてください\n")
                         : std::string(what) + std::string(name) + " does not end in " + e +
                               " (in any case): UltraKiss refuses it (\"unknown file extension\"), and QKiSS and "
                               "smooch do not load it; end the name in " +
                               e + ".\n";
}

}  // namespace

std::string CelExtensionText(std::string_view name, Language language) {
  return ExtensionText("The cel's name ", "セルの名前 ", name, ".cel", language);
}

std::string PaletteExtensionText(std::string_view name, Language language) {
  return ExtensionText("The palette's name ", "パレットの名前 ", name, ".kcf", language);
}

std::string LongNameText(std::string_view name, Language language) {
  return Said(language, "名前 ", "The name ") + std::string(name) +
         Said(language, " は 31 バイトより長いです。GnomeKiss は名前を切り詰めるので、ファイルを見つけられません。短い名前にしてください\n",
              " is longer than 31 bytes: GnomeKiss cuts it short and does not find the file; shorten it.\n");
}

// The reason that ends the three messages below, line end included. An unlisted result gives a
// visible sentence, not an empty string as in the other switches here, so it shows up in the
// comparison.
std::string WhyNotWrittenText(OutputResult why, Language language) {
  switch (why) {
    case OutputResult::kNoFileName:
      return Said(language, "絶対パスか、ファイルの名前に使えない名前です\n", "the name is absolute or cannot name a file.\n");
    case OutputResult::kNoDirectory: return Said(language, "ディレクトリがありません\n", "its directory does not exist.\n");
    case OutputResult::kOutsideSet:
      return Said(language, "セルの名前のファイルのあるディレクトリの外です\n",
                  "it lies outside the directory of the cel name file.\n");
    case OutputResult::kNotAFile:
      return Said(language, "その名前のディレクトリやリンクなど、ファイルでないものがあります\n",
                  "a directory, a link or something else that is no file has that name.\n");
    case OutputResult::kReadOnly: return Said(language, "読み取り専用です\n", "the file of that name is read-only.\n");
    case OutputResult::kAnInput:
      return Said(language, "絵のファイルかセルの名前のファイルが同じ名前です\n",
                  "the sheet or the cel name file has that name.\n");
    case OutputResult::kWrittenBefore:
      return Said(language, "この実行で同じ名前のファイルを書きました\n", "this run has written a file of that name.\n");
    case OutputResult::kDiskFull: return Said(language, "ディスクがいっぱいです\n", "the disk is full.\n");
    case OutputResult::kNameTooLong:
      return Said(language, "名前がファイルシステムには長過ぎます\n", "the name is too long for the file system.\n");
    case OutputResult::kCannotCreate:
      return Said(language, "新しいファイルを作れません\n", "the system would not make a new file there.\n");
    case OutputResult::kIncomplete:
      return Said(language, "最後まで書けませんでした (前のファイルはそのままです)\n",
                  "not every byte could be written; the file there before is kept.\n");
    default: return "(no reason is said for this result)\n";
  }
}

std::string CannotWriteText(std::string_view name, OutputResult why, Language language) {
  // The brackets are needed: + binds more tightly than ?:, so without them the reason would be
  // added to the English text alone.
  return (language == kJa ? Sjis("ファイルの ") + std::string(name) + Sjis(" が書き込めません : ")
                          : "Cannot write the file " + std::string(name) + ": ") +
         WhyNotWrittenText(why, language);
}

std::string CannotWritePaletteText(std::string_view palette, OutputResult why, Language language) {
  // The Japanese text does not name the palette, so `palette` is seen in English only.
  return (language == kJa ? Sjis("パレットファイルが開けません : ") : "Cannot write the palette " + std::string(palette) + ": ") +
         WhyNotWrittenText(why, language);
}

std::string ConfigurationNotWrittenText(std::string_view name, OutputResult why, Language language) {
  return (language == kJa ? Sjis("設定ファイル ") + std::string(name) + Sjis(" は書きません : ")
                          : "The configuration " + std::string(name) + " is not written: ") +
         WhyNotWrittenText(why, language);
}

Progress::Progress(int rows) {
  char header[16];
  // The number is that of the last group of 20 rows, counted from 0: 40 rows give 39 / 20 = 1 and
  // "- 001 -", 41 rows give 2. The largest int gives nine digits, which still fit in the buffer.
  // No line end follows the header.
  std::snprintf(header, sizeof header, "- %03d -", (rows - 1) / 20);
  text_ = header;
}

// Marks go on the current line, which then counts as open, even for a count of 0. A negative count
// would turn into a huge size, so it must not be passed.
Progress& Progress::Mark(int count) {
  text_.append(static_cast<size_t>(count), '+');
  lineOpen_ = true;
  return *this;
}

// Ends an open line of marks first, so a message starts on a line of its own. The message has to
// bring its own line end, as the line counts as closed afterwards: Mark(3), Say("x\n"), Mark(1)
// add "+++\nx\n+".
Progress& Progress::Say(std::string_view message) {
  if (lineOpen_) text_ += "\n";
  text_ += message;
  lineOpen_ = false;
  return *this;
}

// Supplies the line end that open marks still lack. It works on a copy, so it may be called in the
// middle and the marks go on where they were.
std::string Progress::End() const { return lineOpen_ ? text_ + "\n" : text_; }

std::string ConfigurationKeptText(std::string_view name, Language language) {
  return language == kJa ? Sjis("設定ファイル ") + std::string(name) + Sjis(" はすでにあるので、そのままにします\n")
                         : "The configuration " + std::string(name) + " is there already and is left as it is.\n";
}

std::string ConfigurationLeftOutText(std::string_view name, Language language) {
  return language == kJa
             ? Sjis("パレットが書けなかったので、設定ファイル ") + std::string(name) + Sjis(" は書きません\n")
             : "The configuration " + std::string(name) + " is not written, as the palette could not be written.\n";
}

namespace {

// Why a name cannot stand in a configuration: the end of the text, after the name.
std::string CannotStand(Language language) {
  return language == kJa ? Sjis("にある空白、;、*、: や制御文字、名前の終わりの半分だけの文字は、設定ファイルでは名前の一部に読まれません\n")
                         : ", or half a character at its end, is not read there as part of a name.\n";
}

}  // namespace

std::string PaletteNameCannotStandText(std::string_view name, std::string_view palette, Language language) {
  return language == kJa ? Sjis("設定ファイル ") + std::string(name) + Sjis(" は書きません : パレットの名前 ") +
                               std::string(palette) + " " + CannotStand(language)
                         : "The configuration " + std::string(name) +
                               " is not written: a blank, ;, *, : or control character in the palette's name " +
                               std::string(palette) + CannotStand(language);
}

std::string CelLeftOutOfConfigurationText(std::string_view name, Language language) {
  return language == kJa ? Sjis("セル ") + std::string(name) + Sjis(" は設定ファイルに入れません : 名前") + CannotStand(language)
                         : "The cel " + std::string(name) +
                               " is left out of the configuration: a blank, ;, *, : or control character in its name" +
                               CannotStand(language);
}

std::string ConfigurationWithoutCelsText(std::string_view name, Language language) {
  return language == kJa
             ? Sjis("絵のあるセルが一つもないので、設定ファイル ") + std::string(name) + Sjis(" は書きません\n")
             : "The configuration " + std::string(name) + " is not written, as no cel written shows a drawing.\n";
}

std::string ViewersMayNotFindText(std::string_view name, Language language) {
  return language == kJa ? Sjis("ビューアは ") + std::string(name) +
                               Sjis(" を見つけられないかもしれません (8.3 の英数字の名前がどのビューアでも使えます)\n")
                         : "Viewers may not find " + std::string(name) +
                               ": a name of letters and digits, 8 and 3 long, is found by every viewer.\n";
}

// Calls the program's Main inside the test process, with `host` in place of a child's
// surroundings, so none of RunOptions' limits or environment apply. "kisscut" goes first because
// Main, like a main function, gets the program's name before the arguments.
int RunInMemory(MemoryHost& host, const std::vector<std::string>& args, Language language) {
  std::vector<Name> arguments{{"kisscut"}};
  for (const std::string& arg : args) arguments.push_back({arg});
  return Main(std::move(arguments), host, language);
}

Cel ParseCel(const std::string& bytes) {
  std::string fault;
  const std::optional<Cel> cel = sheetart::ReadCel(bytes, fault);
  // ADD_FAILURE marks the test as failed but does not stop it. The empty cel returned below then
  // gives the caller something to go on with.
  if (!cel) ADD_FAILURE() << "not a well-formed cel: " << fault;
  return cel.value_or(Cel{});
}

Cel MakeCel(int xOffset, int yOffset, std::string_view art) {
  Cel cel;
  cel.pixels = sheetart::Parse(art);
  cel.height = static_cast<int>(cel.pixels.size());
  // The width is that of the first row, so the rows of `art` should all be equally long. With no
  // rows at all there is no front() to ask, and the width is 0.
  cel.width = cel.pixels.empty() ? 0 : static_cast<int>(cel.pixels.front().size());
  cel.xOffset = xOffset;
  cel.yOffset = yOffset;
  return cel;
}

}  // namespace kisscut::test

namespace sheetart {

// Placed in the namespace of its type so that argument-dependent lookup finds it: gtest then
// prints a cel in a failed comparison as a drawing instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const CelFile& cel) {
  static constexpr std::string_view kChars = ".#23456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  out << cel.width << "x" << cel.height << " at (" << cel.xOffset << "," << cel.yOffset << ")\n";
  for (const auto& row : cel.pixels) {
    // Index 0 is '.', 1 is '#', 2 to 9 are their own digits, 10 is 'a', 36 is 'A' and 61 is 'Z'.
    // Every index from 62 on prints as '?', so two cels that differ only there look alike in the
    // output.
    for (uint8_t index : row) out << (index < kChars.size() ? kChars[index] : '?');
    out << "\n";
  }
  return out;
}

}  // namespace sheetart
