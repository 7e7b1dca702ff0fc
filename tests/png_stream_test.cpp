// PNG sheets read as they come: a bomb ends in a few megabytes whatever the
// header's picture, behind the largest picture too, and a fault of the file
// found after one of its picture data is the one told.
#include <gtest/gtest.h>
#include <malloc.h>

#include "support.h"

namespace kisscut::test {
namespace {

using sheetart::PngChunk;

std::string FileSizeOf(const std::string& png) { return "FileSize = " + std::to_string(png.size()) + " \n"; }

// An indexed PNG of `width` × `height` blank pixels whose picture data is
// `data`, with the chunks `after` it before IEND.
std::string BlankWithData(int width, int height, std::string data, bool interlaced = false,
                          std::vector<PngChunk> after = {}) {
  const sheetart::PngOptions options{.interlaced = interlaced};
  auto chunks = sheetart::PngChunks(sheetart::SamplesOf(sheetart::Blank(width, height), options), width, options);
  chunks[chunks.size() - 2] = {"IDAT", std::move(data)};
  chunks.insert(chunks.end() - 1, after.begin(), after.end());
  return sheetart::JoinPng(chunks);
}


struct Bomb {
  std::string name;
  int width, height;
  bool interlaced;
};

class PngBombTest : public ::testing::TestWithParam<Bomb> {};

// The run takes the picture and a few megabytes, not the gigabyte, and
// calls the file damaged.
TEST_P(PngBombTest, EndsAsDamagedInAFewMegabytesBesidesThePicture) {
  const Bomb& bomb = GetParam();
  TempDir dir;
  WriteFile(dir / "SET.TXT", "");
  size_t size = 0;
  {
    // 1 GiB of zeros from 6.5 MB, past the picture of any header.
    const std::string png = BlankWithData(bomb.width, bomb.height, sheetart::ZerosZlib(size_t{1} << 30), bomb.interlaced);
    WriteFile(dir / "BOMB.PNG", png);
    size = png.size();
  }
  // The run's peak counts the pages it shared with the tests before it
  // started: give the file's back first.
  malloc_trim(0);
  const RunResult result = RunKisscut(dir.path(), {"SET.TXT", "BOMB.PNG"});
  EXPECT_EQ(result.status, 5);
  EXPECT_EQ(result.err, Banner() + MakeLine("BOMB.PNG", "SET.TXT") + "FileSize = " + std::to_string(size) + " \n" +
                            PngDamagedText(PngFault::kBadCompressedData, "BOMB.PNG"));
  const long pictureKiB = (bomb.width + 3) / 4 * 4 * static_cast<long>(bomb.height) / 1024;
  EXPECT_LT(result.peakKiB - StartingPeakKiB(), pictureKiB + 4 * 1024);
  EXPECT_EQ(Files(dir.path()).size(), 2u);  // the sheet and the list alone
}

INSTANTIATE_TEST_SUITE_P(Bombs, PngBombTest,
                         ::testing::Values(Bomb{"Smallest", 1, 1, false}, Bomb{"EightByEightInterlaced", 8, 8, true},
                                           Bomb{"Largest", kMaxWidth, kMaxRows, false},
                                           Bomb{"LargestInterlaced", kMaxWidth, kMaxRows, true}),
                         [](const auto& info) { return info.param.name; });

struct Precedence {
  std::string name;
  std::string png;
  PngFault fault;
  std::string chunk;
};

// Faults of the file are told before faults of the picture data, even when
// the data's comes first in the file.
std::vector<Precedence> PrecedenceCases() {
  const std::string zeros = sheetart::ZerosZlib(1 << 20);
  const std::string ok = sheetart::StoredZlib(std::string(8 * 9, '\0'));
  std::string badIend = BlankWithData(8, 8, zeros);
  badIend.back() = static_cast<char>(badIend.back() ^ 1);
  std::string badData = ok;
  badData[2] = '\x06';  // block type 3
  return {
      {"BombThenBadIendCrc", badIend, PngFault::kBadCrc, "IEND"},
      {"BombThenEndsEarly", BlankWithData(8, 8, zeros).substr(0, 33 + 780 + zeros.size() + 12), PngFault::kTruncated, ""},
      {"BadDataThenUnknownCriticalChunk", BlankWithData(8, 8, badData, false, {{"ZZZZ", ""}}),
       PngFault::kUnknownCriticalChunk, "ZZZZ"},
      {"BadDataThenDataSplit", BlankWithData(8, 8, badData, false, {{"tEXt", "a"}, {"IDAT", ""}}),
       PngFault::kChunkOutOfPlace, "IDAT"},
      {"DataInTwoChunksTheSecondsCrcWrong",
       [&] {
         std::string png = BlankWithData(8, 8, ok.substr(0, 20), false, {{"IDAT", ok.substr(20)}});
         png[png.size() - 13] = static_cast<char>(png[png.size() - 13] ^ 1);
         return png;
       }(),
       PngFault::kBadCrc, "IDAT"},
  };
}

class PngPrecedenceTest : public ::testing::TestWithParam<Precedence> {};

TEST_P(PngPrecedenceTest, TellsTheFaultOfTheFile) {
  const Precedence& c = GetParam();
  MemoryHost host;
  host.files = {{"SHEET.PNG", c.png}, {"SET.TXT", ""}};
  EXPECT_EQ(RunInMemory(host, {"SET.TXT", "SHEET.PNG"}), 5);
  EXPECT_EQ(host.error.bytes, Banner() + MakeLine("SHEET.PNG", "SET.TXT") + FileSizeOf(c.png) +
                                  PngDamagedText(c.fault, "SHEET.PNG", c.chunk));
}

INSTANTIATE_TEST_SUITE_P(Faults, PngPrecedenceTest, ::testing::ValuesIn(PrecedenceCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace kisscut::test
