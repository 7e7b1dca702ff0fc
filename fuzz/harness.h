// What every fuzz target needs: a private directory, emptied before each
// input, and a way to stop with a message when a property does not hold.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kisscut::fuzz {

// Every target's LLVMFuzzerInitialize (in harness.cpp) keeps a handle on
// the real standard error for Require, before libFuzzer sends standard
// error to /dev/null (-close_fd_mask=2) so that the program's messages cost
// nothing.

// True for the statuses with which the bytes of a sheet are refused.
bool RefusesSheet(int status);

// Ends the process with `what` on the kept standard error when `condition`
// is false; libFuzzer then saves the input as a crash.
void Require(bool condition, std::string_view what);

// A directory of this process's own below $TMPDIR (or /tmp), removed with
// its files when the process ends normally.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The directory's absolute path, and that of a file in it.
  const std::string& Dir() const { return dir_; }
  std::string Path(std::string_view name) const;
  // Makes the directory current when the workspace was made current again
  // when it ends: the program enters the list's directory, and libFuzzer
  // reads its inputs by the paths it was given.
  class Stay {
   public:
    explicit Stay(int start) : start_(start) {}
    ~Stay();
    Stay(const Stay&) = delete;
    Stay& operator=(const Stay&) = delete;

   private:
    int start_;
  };

  // Starts an input, with the workspace empty and no file left open by the
  // last input; the result ends it.
  [[nodiscard]] Stay Begin();
  void Write(std::string_view name, std::string_view bytes) const;
  // Every file of the workspace, by name, with its bytes.
  std::map<std::string, std::string> Files() const;

 private:
  void Clear() const;
  // True when a descriptor other than the workspace's own leads to the
  // workspace, a file in it or the starting directory: the last input left
  // it open.
  bool HoldsWorkspaceFile() const;
  std::string dir_;
  int start_ = -1;       // the directory current at the start
  int lowestFree_ = -1;  // the lowest free descriptor when last looked at
};

// The process's workspace.
Workspace& TheWorkspace();

}  // namespace kisscut::fuzz
