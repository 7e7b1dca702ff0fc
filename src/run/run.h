// Run control: the command line, the order of the conversion stages, the
// frame scan and the statuses that become the exit status.
#pragma once

#include "cels/cels.h"
#include "image/image.h"
#include "names/names.h"

namespace kisscut {

// Statuses of the run besides those of LoadDib.
enum RunStatus : int {
  kConverted = 0,
  kInvalidOption = 1,   // an argument beginning with `-` that is no option
  kCannotOpenList = 10, // the cel name file cannot be opened
  kCannotWritePalette = 10,
  kUsage = 100,         // wrong arguments: the usage text was shown
};

// Takes the options out of argv, compacting the positional arguments into
// positions 1 onwards, and sets OffsetMode. Returns 1 plus the number of
// positional arguments, or 0 (after its message) on an invalid option.
int ParseOptions(int argc, char** argv, int& OffsetMode);

// The conversion: bitmap, cel name file, background, frames, palette.
// Returns a LoadStatus or RunStatus.
int ConvertDib(NameState& names, int OffsetMode);

// Visits the picture's interior row by row and hands every pixel that is not
// background to the frame extractor, writing the progress marks.
void ScanFrames(DibImage& image, CelContext& context);

// The program: banner, options, dispatch. Returns the exit status.
int Main(int argc, char** argv);

}  // namespace kisscut
