// The fuzz targets' shared pieces: the kept standard error and the sheet's
// statuses.
#include "harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "status/status.h"

namespace kisscut::fuzz {

namespace {

// Descriptor 2 itself until LLVMFuzzerInitialize has run, and afterwards too if the duplication
// there fails.
int keptError = STDERR_FILENO;

// Loops because write may take only part of the bytes; an error or a zero return ends it quietly.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

// A new sheet status must be listed here, or both the sheet and conversion targets abort on it.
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

}  // namespace kisscut::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The copy, numbered 3 or higher, still reaches the original output after descriptor 2 is
  // redirected.
  const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd >= 0) kisscut::fuzz::keptError = fd;
  return 0;
}
