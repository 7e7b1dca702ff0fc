// The statuses of a run: what each stage of the conversion returns and what
// the program's exit status becomes.
#pragma once

namespace kisscut {

enum Status : int {
  kConverted = 0,
  kCannotOpenSheet = 1,     // the sheet cannot be opened; also an invalid option
  kNoFileHeader = 2,        // the sheet is shorter than a file header
  kSizeBelowMinimum = 3,    // the size field is below 58
  kNoMemory = 4,            // no memory for the sheet
  kFileShort = 5,           // the file, or its colour table or rows, end early; a damaged PNG
  kTooTall = 6,             // more than 600 rows
  kTooManyColours = 7,      // colour count above 256, or negative
  kNotEightBit = 8,         // not 8 bits per pixel (a BMP)
  kCompressed = 9,          // compressed pixel data (a BMP)
  kListOrPaletteFailed = 10,  // the cel name file cannot be opened, or the palette not written
  kBadDimensions = 11,      // width below 1 or above 32767, or no rows
  kCelMissing = 12,         // converted, but at least one cel could not be written
  kUsage = 100,             // wrong arguments: the usage text was shown
};

}  // namespace kisscut
