// The fuzz targets' shared pieces: the kept standard error, the workspace
// directory and its checks.
#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "run/run.h"

namespace kisscut::fuzz {

namespace {

int keptError = STDERR_FILENO;

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
  explicit Descriptor(int number) : fd(number) {}
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  const int fd;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

int LowestFreeDescriptor(int open) {
  const int fd = dup(open);
  if (fd >= 0) close(fd);
  return fd;
}

// Where descriptor `fd` leads, or "" when it leads nowhere.
std::string Target(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[8192];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}

// Calls `visit(name)` for every entry of `dir` but . and ..
template <typename Visit>
void ForEachEntry(const std::string& dir, Visit visit) {
  const std::unique_ptr<DIR, DirCloser> stream(opendir(dir.c_str()));
  Require(stream != nullptr, "a directory of the harness can be listed");
  while (const dirent* entry = readdir(stream.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") visit(std::string(name));
  }
}

}  // namespace

bool RefusesSheet(int status) {
  switch (status) {
    case kNoFileHeader:
    case kSizeBelowMinimum:
    case kNoMemory:
    case kFileShort:
    case kTooTall:
    case kTooManyColours:
    case kNotEightBit:
    case kCompressed:
    case kBadDimensions:
      return true;
    default:
      return false;
  }
}

void Require(bool condition, std::string_view what) {
  if (condition) return;
  WriteAll(keptError, "==fuzz== property failed: " + std::string(what) + "\n");
  std::abort();
}

Workspace::Workspace() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kisscut-fuzz-XXXXXX";
  Require(mkdtemp(pattern.data()) != nullptr, "a workspace can be made");
  // The program is handed absolute paths, whatever directory it enters.
  char* absolute = realpath(pattern.c_str(), nullptr);
  Require(absolute != nullptr, "the workspace has an absolute path");
  dir_ = absolute;
  std::free(absolute);
  start_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Require(start_ >= 0, "the starting directory can be kept");
}

Workspace::~Workspace() {
  if (fchdir(start_) != 0) return;
  Clear();
  rmdir(dir_.c_str());
  close(start_);
}

std::string Workspace::Path(std::string_view name) const { return dir_ + "/" + std::string(name); }

bool Workspace::HoldsWorkspaceFile() const {
  const std::string start = Target(start_);
  bool holds = false;
  ForEachEntry("/proc/self/fd", [&](const std::string& name) {
    const int fd = std::atoi(name.c_str());
    if (fd == start_ || fd == keptError) return;
    const std::string target = Target(fd);
    holds = holds || target == start || target == dir_ || target.starts_with(dir_ + "/");
  });
  return holds;
}

Workspace::Stay::~Stay() { Require(fchdir(start_) == 0, "the starting directory can be entered again"); }

Workspace::Stay Workspace::Begin() {
  Clear();
  // A descriptor left open takes the lowest free number; only when that
  // number moves is it worth looking at every descriptor.
  const int lowest = LowestFreeDescriptor(start_);
  if (lowest != lowestFree_) {
    Require(!HoldsWorkspaceFile(), "no file or directory is left open after an input");
    lowestFree_ = lowest;
  }
  return Stay(start_);
}

void Workspace::Clear() const {
  ForEachEntry(dir_, [this](const std::string& name) {
    Require(unlink(Path(name).c_str()) == 0, "every file of the workspace can be removed");
  });
}

void Workspace::Write(std::string_view name, std::string_view bytes) const {
  const Descriptor file(open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  Require(file.fd >= 0, "an input file can be written");
  WriteAll(file.fd, bytes);
}

std::map<std::string, std::string> Workspace::Files() const {
  std::map<std::string, std::string> files;
  ForEachEntry(dir_, [&](const std::string& name) {
    const Descriptor file(open(Path(name).c_str(), O_RDONLY | O_CLOEXEC));
    Require(file.fd >= 0, "every file of the workspace can be read");
    files[name] = ReadAll(file.fd);
  });
  return files;
}

Workspace& TheWorkspace() {
  static Workspace workspace;
  return workspace;
}

}  // namespace kisscut::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd >= 0) kisscut::fuzz::keptError = fd;
  return 0;
}
