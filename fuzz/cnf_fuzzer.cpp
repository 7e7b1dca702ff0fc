// The configuration reader on arbitrary bytes, then the model's changes:
// an object moved on a set and its cels brought forward or sent back, as
// the input's first bytes say, and the cels of a sheet it lacks added. What
// it refuses names a line of the file; what it reads is written back whole:
// a file with its ten sets as it was, any other with the same cels and
// positions on reading it again, and written once more the same; a change
// read back as it was made; every cel of the sheet listed once added.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cnf/cnf.h"
#include "harness.h"

namespace kisscut::fuzz {
namespace {

// The cels in the order listed and every set's positions.
void RequireSameModel(const ConfigurationFile& read, const ConfigurationFile& made) {
  Require(read.objects == made.objects, "read back, the objects are the same");
  Require(read.cels.size() == made.cels.size(), "read back, the cels are the same");
  for (size_t cel = 0; cel < read.cels.size(); ++cel) {
    Require(read.cels[cel].object == made.cels[cel].object && read.cels[cel].CelName == made.cels[cel].CelName,
            "read back, the cels are in the same order");
  }
  for (int set = 0; set < kSets; ++set) {
    Require(PositionsOn(read, set) == PositionsOn(made, set), "read back, every set's positions are the same");
  }
}

// Writes `file`, reads it back, and requires what was read to be `file`.
std::string RequireWrittenWhole(const ConfigurationFile& file) {
  const std::string written = WriteConfigurationFile(file);
  ConfigurationFile read;
  const ConfigurationError error = ReadConfigurationFile(written, read);
  Require(error.reason == ConfigurationError::Reason::kNone, "what was written reads back");
  RequireSameModel(read, file);
  Require(read.sets.back().lines != 0, "what was written has ten sets");
  Require(WriteConfigurationFile(read) == written, "what was written is written the same again");
  return written;
}

// A sheet's arrangement: a pair made one object, and a cel of its own.
Arrangement SheetArranged() {
  Arrangement arrangement;
  arrangement.objects = {{{4, 5}, {0, 0}, true}, {{30, 2}, {20, 0}, false}};
  arrangement.cels = {{{"A.CEL"}, 0}, {{"B.CEL"}, 0}, {{"C.CEL"}, 1}};
  return arrangement;
}

size_t LineCount(std::string_view text) {
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    const bool crlf = text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n';
    if ((text[at] == '\r' && !crlf) || text[at] == '\n' || at + 1 == text.size()) ++lines;
  }
  return lines;
}

}  // namespace
}  // namespace kisscut::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kisscut;
  using namespace kisscut::fuzz;
  // Byte 0: the set and whether the cels go forward; byte 1: the object;
  // bytes 2 and 3: where it goes. The rest is the configuration.
  if (size < 4) return 0;
  const int set = (data[0] & 0x7F) % kSets;
  const bool forward = data[0] & 0x80;
  const size_t object = data[1];
  const Position to{data[2] * 8, data[3] * 8};
  const std::string_view text(reinterpret_cast<const char*>(data) + 4, size - 4);

  ConfigurationFile file;
  const ConfigurationError error = ReadConfigurationFile(text, file);
  if (error.reason != ConfigurationError::Reason::kNone) {
    Require(error.line >= 1 && error.line <= LineCount(text), "a refusal names a line of the file");
    return 0;
  }
  const std::string written = RequireWrittenWhole(file);
  if (file.sets.back().lines != 0) Require(written == text, "a file with ten sets is written back as it was");

  const bool moved = MoveObject(file, set, object, to);
  Require(moved == (object < file.objects), "an object of the file moves");
  if (moved) Require(PositionsOn(file, set)[object] == to, "the object stands where it was moved");
  if (forward) {
    BringForward(file, object);
  } else {
    SendBack(file, object);
  }
  RequireWrittenWhole(file);

  const Arrangement sheet = SheetArranged();
  std::vector<Name> left;
  const size_t added = AddLackingCels(file, sheet, left);
  Require(added + left.size() <= sheet.cels.size(), "no cel is added twice");
  const std::string continued = RequireWrittenWhole(file);
  ConfigurationFile read;
  ReadConfigurationFile(continued, read);
  for (const ListedCel& cel : sheet.cels) {
    const bool listed = std::any_of(read.cels.begin(), read.cels.end(), [&cel](const ConfigurationFile::CelLine& line) {
      return ConfigurationKey(line.CelName) == ConfigurationKey(cel.CelName);
    });
    Require(listed || std::find(left.begin(), left.end(), cel.CelName) != left.end(),
            "every cel of the sheet is listed once added, or left out");
  }
  return 0;
}
