// Writes the seed corpora of the fuzz targets: `fuzz_seeds OUT [SHEETS]`
// makes OUT/dib, OUT/names and OUT/convert, from sheets drawn here, from
// each kind of malformed header, and from the real editors' sheets in the
// directory SHEETS.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "convert_input.h"
#include "sheetart/sheetart.h"

namespace {

namespace fs = std::filesystem;

struct Seed {
  std::string name;
  std::string bytes;
};

std::string Draw(std::string_view art, const sheetart::BmpOptions& options = {}) {
  return sheetart::MakeBmp(sheetart::Parse(art), options);
}

// One frame, its flag pixel set, with a drawing of two pixels.
constexpr std::string_view kFrame = R"(
........
.######.
.#.3..#.
.#..a.#.
.#..b.#.
.#....#.
.######.
........
)";

// A marked frame and its partner.
constexpr std::string_view kPair = R"(
...................
.#######..#######..
.#m....#..#m....#..
.#.abc.#..#.mm..#..
.#.abc.#..#..m..#..
.#.....#..#.....#..
.#.....#..#.....#..
.#######..#######..
...................
)";

// Frames side by side, a frame too small, a stray pixel and a line.
constexpr std::string_view kMixed = R"(
.........................
.#######.#######.#####...
.#.....#.#.2...#.#...#.5.
.#..a..#.#...b.#.#...#...
.#.....#.#.....#.#...#...
.#.....#.#.....#.#####...
.#.....#.#.....#.........
.#######.#######..777777.
.........................
)";

// Marked frames in a row, none with a partner.
constexpr std::string_view kMarkedRow = R"(
.............................
.#######.2222222.3333333.....
.#m....#.2n....2.3o....3.....
.#.a...#.2..b..2.3...c.3.....
.#.....#.2.....2.3.....3.....
.#.....#.2.....2.3.....3.....
.#.....#.2.....2.3.....3.....
.#######.2222222.3333333.....
.............................
)";

std::string Patched(std::string bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::vector<Seed> Sheets(const fs::path& editors) {
  std::vector<Seed> seeds{
      {"frame", Draw(kFrame)},
      {"pair", Draw(kPair)},
      {"mixed", Draw(kMixed)},
      {"marked-row", Draw(kMarkedRow)},
      {"core12", Draw(kFrame, {.infoHeaderSize = 12})},
      {"v4-108", Draw(kFrame, {.infoHeaderSize = 108})},
      {"v5-124", Draw(kFrame, {.infoHeaderSize = 124})},
      {"top-down", Draw(kFrame, {.topDown = true})},
      {"gap", Draw(kFrame, {.gapBeforePixels = 5})},
      {"colours16", Draw(kFrame, {.colours = 16, .colorsUsed = 16})},
  };
  if (!editors.empty()) {
    for (const auto& entry : fs::directory_iterator(editors)) {
      if (entry.path().extension() != ".bmp") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.push_back({entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
  }
  return seeds;
}

// Each kind of malformed header, made from the frame sheet.
std::vector<Seed> MalformedSheets() {
  const std::string frame = Draw(kFrame);
  struct Field {
    const char* name;
    size_t at;
    int width;
    uint32_t value;
  };
  std::vector<Seed> seeds;
  for (const Field& f : {Field{"size57", 2, 4, 57}, Field{"size58", 2, 4, 58}, Field{"size-1", 2, 4, 0xFFFFFFFF},
                         Field{"size-min", 2, 4, 0x80000000}, Field{"size-max", 2, 4, 0x7FFFFFFF},
                         Field{"width0", 18, 4, 0}, Field{"width-8", 18, 4, 0xFFFFFFF8},
                         Field{"height0", 22, 4, 0}, Field{"height601", 22, 4, 601},
                         Field{"height-601", 22, 4, 0xFFFFFDA7}, Field{"height9", 22, 4, 9},
                         Field{"colours257", 46, 4, 257}, Field{"colours300", 46, 4, 300},
                         Field{"colours65537", 46, 4, 65537}, Field{"colours8000", 46, 4, 0x8000},
                         Field{"colours-1", 46, 4, 0xFFFF}, Field{"bits1", 28, 2, 1}, Field{"bits4", 28, 2, 4},
                         Field{"bits24", 28, 2, 24}, Field{"bits32", 28, 2, 32}, Field{"rle8", 30, 4, 1},
                         Field{"rle4", 30, 4, 2}, Field{"bitfields", 30, 4, 3}, Field{"offset20", 10, 4, 20},
                         Field{"offset5000", 10, 4, 5000}, Field{"info240", 14, 4, 240},
                         Field{"info13", 14, 4, 13}}) {
    seeds.push_back({std::string("bad-") + f.name, Patched(frame, f.at, f.value, f.width)});
  }
  // Cut at every boundary between header fields, in the table and in the rows.
  for (size_t length : {0, 2, 6, 10, 13, 14, 18, 22, 26, 28, 30, 34, 38, 42, 46, 50, 54, 1078, 1141}) {
    seeds.push_back({"cut" + std::to_string(length), frame.substr(0, length)});
  }
  return seeds;
}

std::vector<Seed> Lists() {
  const std::string long78(78, 'x');
  return {
      {"names", "# body\n%SET1\nBODY\nARM.CL2\n"},
      {"markers", "%A\n<X\n%B\n<PICS\\SHEET\n%\n<\n% SET1\n"},
      {"spaces", "  BODY\r\nBODY \n\t#not a name\n \n\v\f\n"},
      {"crlf", "BO\rDY\r\nARM\r\n"},
      {"no-line-feed", "BODY\nARM"},
      {"ctrl-z", "BODY\n\x1a" "ARM\n"},
      {"nul", std::string("BO\0DY\nARM\n", 10)},
      {"long-comment", "#" + long78 + "TAIL567890123456789012\n"},
      {"exactly79", std::string(79, 'B') + "\nARM\n"},
      {"split-double-byte", std::string(78, 'A') + "\x95\x5C\n"},
      {"lead-byte-last", "BODY\nARM\x81"},
      {"lead-byte-before-line-feed", "BO\x81\nDY\n"},
      {"shift-jis", "\x83Z\x83\x8B.Cel\nA.B\x95\x5C" "C\n"},
      {"paths", "C:\\KISS\\BODY\n..\\..\\ARM\n/etc/X\n"},
      {"sheet-line", "<SHEET.BMP\nBODY\nARM\n%SET\n"},
      {"inputs-and-directories", "SHEET.BMP\nset.txt\n.\n..\n%SET.TXT\n"},
      {"empty", ""},
  };
}

void WriteAll(const fs::path& dir, const std::vector<Seed>& seeds) {
  fs::create_directories(dir);
  for (const Seed& seed : seeds) {
    std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s OUT [SHEETS]\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  const std::vector<Seed> sheets = Sheets(argc == 3 ? fs::path(argv[2]) : fs::path());
  const std::vector<Seed> malformed = MalformedSheets();
  const std::vector<Seed> lists = Lists();

  std::vector<Seed> dib = sheets;
  dib.insert(dib.end(), malformed.begin(), malformed.end());
  WriteAll(out / "dib", dib);
  WriteAll(out / "names", lists);

  // Every sheet with a list of names, every list with the pair, and the
  // other forms of the run.
  using kisscut::fuzz::ConvertInput;
  using kisscut::fuzz::JoinConvertInput;
  std::vector<Seed> convert;
  const std::string names = "BODY\nARM\n%SET\n";
  for (const Seed& sheet : sheets) {
    convert.push_back({sheet.name, JoinConvertInput({.list = names, .sheet = sheet.bytes})});
  }
  for (const Seed& sheet : malformed) {
    convert.push_back({sheet.name, JoinConvertInput({.list = names, .sheet = sheet.bytes})});
  }
  for (const Seed& list : lists) {
    convert.push_back({"list-" + list.name, JoinConvertInput({.list = list.bytes, .sheet = sheets[1].bytes})});
  }
  convert.push_back({"no-offsets", JoinConvertInput({.noOffsets = true, .list = names, .sheet = sheets[0].bytes})});
  convert.push_back(
      {"one-argument", JoinConvertInput({.oneArgument = true, .list = "<SHEET.BMP\nBODY\n", .sheet = sheets[2].bytes})});
  WriteAll(out / "convert", convert);
  return 0;
}
