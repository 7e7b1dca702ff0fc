// A whole run of the program on an arbitrary sheet with an arbitrary cel name
// file, in memory. Whatever the input, the run ends with one of its statuses,
// leaves the sheet and the list as they were, and writes nothing but
// well-formed cel and palette files, none at all when the sheet or the list
// is refused; a configuration given comes back, once the palette is written,
// continued into one that reads back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cnf/cnf.h"
#include "convert_input.h"
#include "harness.h"
#include "image/image.h"
#include "memory/memory.h"
#include "run/run.h"

namespace kisscut::fuzz {
namespace {

constexpr std::string_view kSheet = "SHEET.BMP";
constexpr std::string_view kList = "SET.TXT";

unsigned Le16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<unsigned>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

bool AllZero(const std::string& bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (bytes[i] != '\0') return false;
  }
  return true;
}

// An 8-bit cel, or a 32-bit one.
bool IsCel(const std::string& bytes) {
  if (bytes.size() < 32 || bytes.compare(0, 5, std::string_view("KiSS\x20", 5)) != 0) return false;
  const auto bits = static_cast<uint8_t>(bytes[5]);
  const unsigned width = Le16(bytes, 8);
  const unsigned height = Le16(bytes, 10);
  return (bits == 8 || bits == 32) && width >= 1 && width < 0x8000 && height >= 1 && height <= kMaxRows &&
         AllZero(bytes, 6, 8) && AllZero(bytes, 16, 32) && bytes.size() == 32 + size_t{width} * height * (bits / 8);
}

bool IsPalette(const std::string& bytes) {
  const std::string_view header("KiSS\x10\x18\0\0\0\x01\x01\0", 12);
  return bytes.size() == 32 + 3 * 256 && bytes.compare(0, header.size(), header) == 0 && AllZero(bytes, 12, 32);
}

// Statuses for which the run has written nothing: every status but these.
bool WritesNothing(int status) {
  return status != kConverted && status != kCelMissing && status != kListOrPaletteFailed;
}

bool IsStatus(int status) {
  return status == kConverted || status == kCelMissing || status == kCannotOpenSheet || status == kListOrPaletteFailed ||
         status == kUsage || RefusesSheet(status);
}

// Converts the list and the sheet, or the list alone, keeping the frames.
Result Run(MemoryHost& host, const ConvertInput& input) {
  Conversion conversion;
  conversion.options.OffsetMode = !input.noOffsets;
  if (input.fullColour) conversion.options.Cels = CelDepth::kThirtyTwo;
  conversion.inputs.CelNameFile = {std::string(kList)};
  if (!input.oneArgument) conversion.inputs.DibName = Name{std::string(kSheet)};
  conversion.language = input.english ? Language::kEnglish : Language::kJapanese;
  if (input.continuing) conversion.inputs.configuration = GivenConfiguration{{"SET.CNF"}, std::string(kGivenConfiguration)};
  conversion.gather = {.outputs = false, .frames = true, .tooSmallFrames = 0, .messageBytes = 0};
  return Convert(host, conversion);
}

}  // namespace
}  // namespace kisscut::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kisscut;
  using namespace kisscut::fuzz;
  const ConvertInput input = SplitConvertInput(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string list(input.list);
  const std::string sheet(input.sheet);
  MemoryHost host;
  host.files = {{std::string(kSheet), sheet}, {std::string(kList), list}};

  const Result result = Run(host, input);
  const int status = result.status;

  Require(IsStatus(status), "the run ends with one of its statuses");
  auto files = host.files;
  // Takes an input out of the files written, telling whether it is as it was.
  const auto Kept = [&files](std::string_view name, const std::string& bytes) {
    const auto node = files.extract(std::string(name));
    return !node.empty() && node.mapped() == bytes;
  };
  Require(Kept(kSheet, sheet), "the sheet is never changed");
  Require(Kept(kList, list), "the cel name file is never changed");
  Require(!WritesNothing(status) || files.empty(), "a refused sheet or list gives no file");
  bool palette = false;
  for (const auto& [name, bytes] : files) {
    palette = palette || IsPalette(bytes);
    Require(IsCel(bytes) || IsPalette(bytes), "every file written is a cel or a palette");
  }
  Require((status != kConverted && status != kCelMissing) || palette, "a finished run has written its palette");
  size_t cels = 0;
  for (const FrameReport& frame : result.frames) {
    for (const std::optional<CelReport>* cel : {&frame.Cel, &frame.Partner}) {
      cels += *cel && (*cel)->Result == OutputResult::kWritten;
    }
  }
  Require(cels + (palette ? 1 : 0) == host.written.size(), "every output written is a cel reported or the palette");
  Require(result.configuration.has_value() == (input.continuing && palette),
          "a configuration given comes back once the palette is written");
  if (result.configuration) {
    ConfigurationFile file;
    Require(result.configuration->line == 0 && ReadConfigurationFile(result.configuration->text, file).reason ==
                                                   ConfigurationError::Reason::kNone,
            "the configuration continued reads back");
    Require(result.configuration->text.starts_with("; given\r\n"), "the configuration continued keeps its lines");
  }
  return 0;
}
