// The statuses of a run: what each stage of the conversion returns and what
// the program's exit status becomes, and what became of each output.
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

// What became of an output.
enum class OutputResult {
  kWritten,
  kNoFileName,    // the name is absolute, names no file, or cannot be a file name on the host
  kNoDirectory,   // its directory does not exist
  kOutsideSet,    // its directory lies outside the cel name file's
  kNotAFile,      // an existing entry of that name is no regular file
  kReadOnly,      // the existing file may not be written
  kAnInput,       // it is the sheet or the cel name file
  kWrittenBefore, // this run has written an output of that name already
  kCannotCreate,  // the new file cannot be made
  kIncomplete,    // not every byte could be written; the old file is kept
  kExists,        // a file of that name, in any case, is there and is kept
};

}  // namespace kisscut
