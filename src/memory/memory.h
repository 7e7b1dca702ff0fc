// A host that keeps every file in memory, so that a whole conversion runs
// without a disk: the host of the web page, and of the tests and fuzz
// targets that run the conversion from memory.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run/run.h"

namespace kisscut {

// A file system in memory, without links. Paths have `/` between their
// parts and are relative to the top directory, where the program starts;
// there is nothing above it. Names reach it as SlashedPath makes them, `..`
// by the rule of every host (WithoutDotDot); an output's fate is decided by
// DecideOutput, as on the native hosts;
// an input's part that does not exist as written is looked up again
// ignoring ASCII case, taking the one entry that matches. An output is
// written only into the cel name file's directory or below it, never over a
// directory, a read-only file or an input, never twice, and never under a
// name longer than kLongestFileName bytes; names in one directory are
// compared ignoring the case of ASCII letters that are characters of their
// own (FoldAsciiCase). A host serves one run.
class MemoryHost final : public Host {
 public:
  std::map<std::string, std::string> files;  // by path
  std::set<std::string> directories;         // besides the top one
  std::set<std::string> readOnly;            // files that may not be written over
  std::set<std::string> refused;             // paths no output takes: names the file system cannot hold
  std::vector<std::string> written;          // the outputs, by path, in the order they were written
  // What the program wrote to its streams, as a console in the C locale
  // shows it.
  Said error;
  Said output;

  std::unique_ptr<Source> OpenCelNameFile(const Name& name) override;
  std::unique_ptr<Source> OpenSheet(const Name& name, bool inSet, bool& notRegular) override;
  OutputResult WriteOutput(const Name& name, std::span<const Bytes> file, Existing existing) override;
  void Say(Stream stream, std::span<const Piece> pieces) override;
  void Flush(Stream) override {}

 private:
  // The path of the input file `name`, resolved against directory `base`;
  // `notRegular` is set when it names a directory.
  std::optional<std::string> Find(const Name& name, const std::string& base, bool& notRegular) const;
  // The input at `path`, found by a name read in `encoding`.
  std::unique_ptr<Source> Opened(const std::string& path, Encoding encoding);

  std::string set_;                    // the cel name file's directory
  std::set<std::string> inputKeys_;    // the inputs as names are compared, never written over
  std::set<std::string> writtenKeys_;  // the outputs as names are compared, never written again
};

}  // namespace kisscut
