// Writes the seed corpora of the fuzz targets: `fuzz_seeds OUT [SHEETS...]`
// makes OUT/dib, OUT/names, OUT/convert and OUT/cnf, from sheets drawn here
// as BMP and PNG files, from each kind of malformed header, from the real
// editors' sheets (.bmp and .png files) in the directories SHEETS, and from
// configurations written here.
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
#include "sheets.h"

namespace {

namespace fs = std::filesystem;

// One corpus file: `name` becomes the file name and `bytes` the exact content. Within one corpus,
// names must differ for each seed to keep its own file.
struct Seed {
  std::string name;
  std::string bytes;
};

std::string Draw(std::string_view art, const sheetart::BmpOptions& options = {}) {
  return sheetart::MakeBmp(sheetart::Parse(art), options);
}

using sheetart::kFlaggedFrame;
using sheetart::kPair;
namespace field = sheetart::field;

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

// Takes the bytes by value, so the caller's sheet stays intact and each patched seed differs from
// it in one field only.
std::string Patched(std::string bytes, size_t at, uint32_t value, int width) {
  sheetart::Patch(bytes, at, value, width);
  return bytes;
}

// A 32-bit BMP of `art`, each index's alpha as `alpha` gives it.
std::string Bmp32(std::string_view art, const std::vector<uint8_t>& alpha, sheetart::BmpOptions options = {}) {
  const sheetart::Grid grid = sheetart::Parse(art);
  options.colours = 0;
  options.bitsPerPixel = 32;
  options.storedRows = sheetart::FullColourRows(grid, alpha, options.topDown);
  return sheetart::MakeBmp(grid, options);
}

// A 32-bit BMP made one of bit fields: red, green, blue and (of `count` 4)
// alpha masks of a byte each, from the info header's byte 40.
std::string Masked(std::string bmp, int count) {
  sheetart::Patch(bmp, 30, 3, 4);
  const uint32_t masks[] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  for (int i = 0; i < count; ++i) sheetart::Patch(bmp, 54 + 4 * static_cast<size_t>(i), masks[i], 4);
  return bmp;
}

// A 32-bit sheet of 20 × 16 pixels, every one of its own colour.
std::string ManyColours() {
  std::string rows;
  for (int i = 0; i < 20 * 16; ++i) rows += {static_cast<char>(i), static_cast<char>(i >> 8), '\x40', '\xFF'};
  return sheetart::MakeBmp(sheetart::Blank(20, 16), {.colours = 0, .bitsPerPixel = 32, .storedRows = rows});
}

std::string Png(std::string_view art, const sheetart::PngOptions& options = {}) {
  return sheetart::MakePng(sheetart::Parse(art), options);
}

using sheetart::PngType;

// An RGBA PNG of 20 × 16 pixels, every one of its own colour: the rows
// after the 257th colour's go straight into the full-colour picture.
std::string ManyColoursPng() {
  sheetart::PngSamples samples(16);
  for (int i = 0; i < 20 * 16; ++i) {
    samples[static_cast<size_t>(i / 20)].insert(samples[static_cast<size_t>(i / 20)].end(),
                                                {static_cast<uint16_t>(i & 0xFF), static_cast<uint16_t>(i >> 8), 0x40, 0xFF});
  }
  return sheetart::JoinPng(sheetart::PngChunks(samples, 20, {.type = PngType::kRgba}));
}

// A frame with a drawing in its own colour, for a sheet of two colours.
sheetart::Grid OneBitFrame() {
  sheetart::Grid grid = sheetart::Blank(13, 10);
  sheetart::Outline(grid, 1, 1, 10, 8, 1);
  sheetart::Outline(grid, 4, 4, 6, 6, 1);
  return grid;
}

// The frame sheet with `rows` as its run-length encoded rows.
std::string RunLength(std::string rows, sheetart::BmpOptions options = {.compression = 1}) {
  options.storedRows = std::move(rows);
  return Draw(kFlaggedFrame, options);
}

std::vector<Seed> Sheets(const std::vector<fs::path>& editors) {
  std::vector<Seed> seeds{
      {"frame", Draw(kFlaggedFrame)},
      {"pair", Draw(kPair)},
      {"mixed", Draw(kMixed)},
      {"marked-row", Draw(kMarkedRow)},
      {"core12", Draw(kFlaggedFrame, {.infoHeaderSize = 12})},
      {"v4-108", Draw(kFlaggedFrame, {.infoHeaderSize = 108})},
      {"v5-124", Draw(kFlaggedFrame, {.infoHeaderSize = 124})},
      {"top-down", Draw(kFlaggedFrame, {.topDown = true})},
      {"gap", Draw(kFlaggedFrame, {.gapBeforePixels = 5})},
      {"colours16", Draw(kFlaggedFrame, {.colours = 16, .coloursUsed = 16})},
      {"one-bit", sheetart::MakeBmp(OneBitFrame(), {.colours = 2, .bitsPerPixel = 1})},
      {"four-bits", Draw(kFlaggedFrame, {.colours = 16, .bitsPerPixel = 4})},
      {"rle8", Draw(kPair, {.compression = 1})},
      {"rle8-moves", Draw(kMixed, {.compression = 1, .movesOverZero = true})},
      {"rle4", Draw(kFlaggedFrame, {.colours = 16, .bitsPerPixel = 4, .compression = 2})},
      {"rle4-moves", Draw(kMixed, {.colours = 16, .bitsPerPixel = 4, .compression = 2, .movesOverZero = true})},
      // 32-bit BMPs: alpha in the fourth byte, every alpha byte 0 (opaque),
      // bit fields after a 40-byte header and in a V5 header, top row first,
      // more than 256 colours.
      {"bmp32-soft", Bmp32(kPair, {0, 255, 128, 1, 254})},
      {"bmp32-no-alpha", Bmp32(kFlaggedFrame, std::vector<uint8_t>(256, 0))},
      {"bmp32-fields40", Masked(Bmp32(kMixed, {0, 255, 128}, {.gapBeforePixels = 12}), 3)},
      {"bmp32-fields-v5", Masked(Bmp32(kMixed, {0, 255, 60}, {.infoHeaderSize = 124}), 4)},
      {"bmp32-top-down", Bmp32(kFlaggedFrame, {0, 255, 200}, {.topDown = true})},
      {"bmp32-many-colours", ManyColours()},
      {"png-indexed", Png(kFlaggedFrame)},
      {"png-indexed4", Png(kFlaggedFrame, {.bitDepth = 4, .colours = 16})},
      {"png-indexed-interlaced", Png(kPair, {.interlaced = true})},
      {"png-indexed-transparency", Png(kFlaggedFrame, {.colours = 12, .alpha = {0, 255, 128}})},
      {"png-grey4", Png(kFlaggedFrame, {.type = PngType::kGrey, .bitDepth = 4})},
      {"png-grey16", Png(kFlaggedFrame, {.type = PngType::kGrey, .bitDepth = 16, .transparent = 0})},
      {"png-grey-alpha", Png(kFlaggedFrame, {.type = PngType::kGreyAlpha, .alpha = {0}})},
      {"png-rgb", Png(kPair, {.type = PngType::kRgb, .transparent = 1})},
      {"png-rgb16-interlaced", Png(kPair, {.type = PngType::kRgb, .bitDepth = 16, .interlaced = true})},
      {"png-rgba", Png(kMixed, {.type = PngType::kRgba, .alpha = {0, 255, 128}, .idatSize = 100})},
      // Partly transparent pixels: 32-bit cels, of a pair and of 16-bit samples.
      {"png-rgba-soft-pair", Png(kPair, {.type = PngType::kRgba, .alpha = {0, 255, 128, 1, 254}})},
      {"png-grey-alpha16-soft", Png(kFlaggedFrame, {.type = PngType::kGreyAlpha, .bitDepth = 16, .alpha = {0, 200, 100}})},
      {"png-indexed-soft", Png(kMixed, {.alpha = {255, 255, 60}})},
      {"png-rgba-many-colours", ManyColoursPng()},
  };
  for (const fs::path& directory : editors) {
    for (const auto& entry : fs::directory_iterator(directory)) {
      if (entry.path().extension() != ".bmp" && entry.path().extension() != ".png") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      seeds.push_back({entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {})});
    }
  }
  return seeds;
}

// Each kind of malformed header, made from the frame sheet.
std::vector<Seed> MalformedSheets() {
  const std::string frame = Draw(kFlaggedFrame);
  struct Field {
    const char* name;
    size_t at;
    int width;
    uint32_t value;
  };
  std::vector<Seed> seeds;
  const Field fields[] = {
      Field{"size57", field::kFileSize, 4, 57},
      Field{"size58", field::kFileSize, 4, 58},
      Field{"size-1", field::kFileSize, 4, 0xFFFFFFFF},
      Field{"size-min", field::kFileSize, 4, 0x80000000},
      Field{"size-max", field::kFileSize, 4, 0x7FFFFFFF},
      Field{"width0", field::kWidth, 4, 0},
      Field{"width-8", field::kWidth, 4, 0xFFFFFFF8},
      Field{"height0", field::kHeight, 4, 0},
      Field{"height601", field::kHeight, 4, 601},
      Field{"height-601", field::kHeight, 4, 0xFFFFFDA7},
      Field{"height9", field::kHeight, 4, 9},
      Field{"colours257", field::kColoursUsed, 4, 257},
      Field{"colours300", field::kColoursUsed, 4, 300},
      Field{"colours65537", field::kColoursUsed, 4, 65537},
      Field{"colours8000", field::kColoursUsed, 4, 0x8000},
      Field{"colours-1", field::kColoursUsed, 4, 0xFFFF},
      Field{"bits1", field::kBitsPerPixel, 2, 1},
      Field{"bits4", field::kBitsPerPixel, 2, 4},
      Field{"bits24", field::kBitsPerPixel, 2, 24},
      Field{"bits32", field::kBitsPerPixel, 2, 32},
      Field{"rle8", field::kCompression, 4, 1},
      Field{"rle4", field::kCompression, 4, 2},
      Field{"bitfields", field::kCompression, 4, 3},
      Field{"offset20", field::kPixelOffset, 4, 20},
      Field{"offset5000", field::kPixelOffset, 4, 5000},
      Field{"info240", field::kInfoSize, 4, 240},
      Field{"info13", field::kInfoSize, 4, 13},
  };
  for (const Field& f : fields) {
    seeds.push_back({std::string("bad-") + f.name, Patched(frame, f.at, f.value, f.width)});
  }
  // Run-length encoded rows: top down, a run past a row's end, a move out of
  // the picture, rows after the last, no end mark.
  using std::string_literals::operator""s;
  seeds.push_back({"rle-top-down", Draw(kFlaggedFrame, {.topDown = true, .compression = 1})});
  seeds.push_back({"rle-run-past-row", RunLength("\4\0\0\3\1\2\3\0\5\1"s)});
  seeds.push_back({"rle4-run-past-row", RunLength("\x09\x12"s, {.colours = 16, .bitsPerPixel = 4, .compression = 2})});
  seeds.push_back({"rle-move-out", RunLength("\0\2\4\7\1\1"s)});
  seeds.push_back({"rle-past-last-row", RunLength(std::string(16, '\0') + "\1\1"s)});
  seeds.push_back({"rle-no-end", RunLength("\x08\0\0\0\0\3\1\2"s)});
  // Cut at every boundary between header fields, in the table and in the rows.
  for (const size_t length : sheetart::kFlaggedFrameCuts) {
    seeds.push_back({"cut" + std::to_string(length), frame.substr(0, length)});
  }
  // The frame as a PNG: cut in its header, palette, picture data and before
  // IEND; its chunks out of order; an index past a short palette.
  const std::string png = Png(kFlaggedFrame);
  for (const size_t length : {size_t{20}, size_t{33}, size_t{400}, size_t{830}, png.size() - 12}) {
    seeds.push_back({"png-cut" + std::to_string(length), png.substr(0, length)});
  }
  const sheetart::PngOptions options;
  std::vector<sheetart::PngChunk> chunks =
      sheetart::PngChunks(sheetart::SamplesOf(sheetart::Parse(kFlaggedFrame), options), 8, options);
  std::swap(chunks[1], chunks[2]);
  seeds.push_back({"png-palette-after-data", sheetart::JoinPng(chunks)});
  seeds.push_back({"png-index-past-palette", Png(kFlaggedFrame, {.colours = 11})});
  // A bomb: a grey picture of 8 × 8 pixels whose data unpacks to 500,000
  // zeros.
  const sheetart::PngOptions grey{.type = PngType::kGrey};
  chunks = sheetart::PngChunks(sheetart::SamplesOf(sheetart::Parse(kFlaggedFrame), grey), 8, grey);
  chunks[1].data = sheetart::ZerosZlib(500000);
  seeds.push_back({"png-bomb", sheetart::JoinPng(chunks)});
  return seeds;
}

// Several lists aim at the 79-byte piece in which lines are read. '#' and 78 x's fill one piece,
// so TAIL opens the next; 78 A's and 0x95 fill one, so the second byte, 0x5C, falls into the next.
// In utf8-long-line, 26 A's leave 53 bytes, which is 17 three-byte characters and two bytes of the
// eighteenth.
std::vector<Seed> Lists() {
  const std::string long78(78, 'x');
  // The nul list passes its length, 10, because the constructor would otherwise stop at the NUL.
  // Literals are split after \x1a and \x5C, since a hex escape would swallow the A or C that
  // follows as further digits.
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
      {"utf8", "シャツ\nスカート\nツ.Cel\nツ\\シャツ\n%ドール\n"},
      {"utf8-byte-order-mark", "\xEF\xBB\xBF%ドール\r\nシャツ\r\n<絵\r\n"},
      {"utf8-long-line", std::string(26, 'A') + "ドールドールドールドールドールドールドール\n"},
      {"almost-utf8", "シャツ\n\xE3\x83\n"},
  };
}

// Configurations, each after the four bytes that say what the cnf target
// changes: set 1, object 1 forward, to (8,16).
std::vector<Seed> Configurations() {
  const std::string changes("\x81\x01\x01\x02", 4);
  std::string sets;
  for (int set = 0; set < 10; ++set) sets += "$0 4,4 70,4 188,18 70,60 126,60\r\n";
  std::vector<Seed> seeds = {
      {"kisscut", "; kisscut wrote this from SHEET.BMP and SET.TXT\r\n(240,130)\r\n[0\r\n%DOLL.Kcf\r\n"
                  "#4 HAT.Cel\r\n#3 SKIRT.Cel\r\n#2 SHOES.Cel\r\n#1 SHIRT_.Cel\r\n#1 SHIRT.Cel\r\n#0 BODY.Cel\r\n" +
                      sets},
      {"by-hand", "; by hand\n;@EventHandler\n;@ map(#2)\n(448,320)\n[0\n%A.KCF\n%B.KCF\n"
                  "#2.50 HAT.CEL *1 :0 1 2 ;%t128\n#0 BODY.CEL\n#1 SHIRT.CEL\n; behind\n#2 BRIM.CEL\n"
                  "$1 10,20 30,40\n *\n$0 1,2 * 5,6\n;@ after\n"},
      {"cr-no-end", "#0 A.CEL\r#1 B.CEL\r$0 1,2 3,4"},
      {"no-sets", "#0 A.CEL\r\n#1 B.CEL\r\n \r\n"},
      {"bad-positions", "#0 A.CEL\n$0 -1,2\n$0 32768,0\n$0 1,2 3,4\n"},
      {"not-text", std::string("#0 A\0.CEL\n", 11)},
  };
  for (Seed& seed : seeds) seed.bytes = changes + seed.bytes;
  return seeds;
}

// Replaces files of the same name and leaves others in the directory alone, so seeds from an
// earlier run can remain. Binary mode keeps line feeds and control bytes exactly as given.
void WriteAll(const fs::path& dir, const std::vector<Seed>& seeds) {
  fs::create_directories(dir);
  for (const Seed& seed : seeds) {
    std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT [SHEETS...]\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  const std::vector<Seed> sheets = Sheets(std::vector<fs::path>(argv + 2, argv + argc));
  const std::vector<Seed> malformed = MalformedSheets();
  const std::vector<Seed> lists = Lists();

  std::vector<Seed> dib = sheets;
  dib.insert(dib.end(), malformed.begin(), malformed.end());
  WriteAll(out / "dib", dib);
  WriteAll(out / "names", lists);
  WriteAll(out / "cnf", Configurations());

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
  convert.push_back({"full-colour", JoinConvertInput({.fullColour = true, .list = names, .sheet = sheets[0].bytes})});
  convert.push_back({"continuing", JoinConvertInput({.continuing = true, .list = names, .sheet = sheets[0].bytes})});
  convert.push_back(
      {"one-argument", JoinConvertInput({.oneArgument = true, .list = "<SHEET.BMP\nBODY\n", .sheet = sheets[2].bytes})});
  WriteAll(out / "convert", convert);
  return 0;
}
