// Run control: the command line, the order of the conversion stages, the
// frame scan, the program's messages and the statuses that become the exit
// status.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "names/names.h"
#include "platform/platform.h"

namespace kisscut {

// Every exit status of the program. The stages return them; the run writes
// the message that goes with each.
enum Status : int {
  kConverted = 0,
  kCannotOpenSheet = 1,     // the sheet cannot be opened; also an invalid option
  kNoFileHeader = 2,        // the sheet is shorter than a file header
  kSizeBelowMinimum = 3,    // the size field is below 58
  kNoMemory = 4,            // no memory for the sheet
  kFileShort = 5,           // the file, or its colour table or rows, end early
  kTooTall = 6,             // more than 600 rows
  kTooManyColours = 7,      // colour count above 256, or negative
  kNotEightBit = 8,         // not 8 bits per pixel
  kCompressed = 9,          // compressed pixel data
  kListOrPaletteFailed = 10,  // the cel name file cannot be opened, or the palette not written
  kBadDimensions = 11,      // width below 1 or no rows
  kCelMissing = 12,         // converted, but at least one cel could not be written
  kUsage = 100,             // wrong arguments: the usage text was shown
};

// Files a run never writes over. The run adds each input, the sheet and the
// cel name file, as it opens it, and hands the list to every output: no cel
// or palette replaces an input, whatever name it is given.
using Inputs = std::vector<FileId>;

// Takes the options out of `args`, keeping argument 0 and then the
// positional arguments in their order, and sets OffsetMode (0 for -O-, 1 for
// -O). The count left, 1 plus the positional arguments; nothing when an
// argument is an invalid option.
std::optional<int> ParseOptions(std::vector<Name>& args, int& OffsetMode);

struct DibImage;
struct CelContext;

// Visits the picture's interior row by row and hands every pixel that is not
// background to the frame extractor, writing the progress marks and the
// extractor's messages. True when every frame's cels were written.
bool ScanFrames(DibImage& image, const CelContext& context);

// The conversion: sheet, cel name file, background, frames, palette. The cel
// name file is resolved against `start`.
Status ConvertDib(RunNames& names, const Directory& start, int OffsetMode);

// The program: banner, options, dispatch, the run. Returns the exit status.
int Main(std::vector<Name> args);

// ---------------------------------------------------------------- messages
// Each message of the program, written to standard error in the order the
// run calls them.

void ReportBanner();
void ReportInvalidOption();
void ReportUsage(const Name& program);
void ReportStart(const RunNames& names);
void ReportFileSize(int32_t FileSize);
// The message of a status of the sheet, for those that have one.
void ReportSheetStatus(Status status);
void ReportStatistics(int n_Color, int Lx, int Ly, int ALx);
void ReportCannotOpenList();
void ReportCannotWritePalette();
void ReportProgressHeader(int marks);
void ReportProgressMark();
void ReportProgressEnd();
void ReportTooSmall(int m, int x1, int x0, int y1, int y0);
void ReportCannotWrite(const Name& CelName);

}  // namespace kisscut
