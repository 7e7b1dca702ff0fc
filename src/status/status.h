// The statuses a run ends with, the faults that lead to them, and what
// became of each output: each stage of the conversion says which fault
// stopped it, and the program's exit status is found from that fault in one
// place, StatusOf.
#pragma once

#include <cstdint>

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
  kDiskFull,      // the disk, or the user's share of it, is full; the old file is kept
  kNameTooLong,   // the name is longer than the file system takes
};

// What went wrong in a run, one reason for each fault.
enum class Fault : uint8_t {
  kNone,
  kInvalidOption,        // an argument beginning with `-` that is no option
  kUsage,                // wrong arguments
  kSheetCannotBeOpened,
  kSheetNotRegular,      // the sheet is a directory, a device or a pipe
  kNoFileHeader,         // shorter than a BMP file header, or than a PNG signature and header
  kSizeBelowMinimum,     // a BMP's size field is below 58
  kNoMemory,             // no memory for the sheet
  kSheetShort,           // a BMP ends before its size field says, or is damaged: its DibProblem says how
  kPngDamaged,           // a damaged PNG: its PngProblem says how
  kTooTall,              // more than 600 rows
  kTooManyColours,       // more than 256 colours, or a negative count (a BMP)
  kNotEightBit,          // a BMP of other than 8 bits per pixel
  kCompressed,           // a BMP of compressed pixel data
  kBadDimensions,        // width below 1 or above 32767, or no rows
  kListCannotBeOpened,   // the cel name file cannot be opened or read
  kPaletteNotWritten,
  kCelNotWritten,        // converted, but a cel could not be written
  kConfigurationNotWritten,  // converted, but the configuration could not be written, or left a cel out
};

// The exit status a run that ends with `fault` ends with.
constexpr Status StatusOf(Fault fault) {
  switch (fault) {
    case Fault::kNone: return kConverted;
    case Fault::kInvalidOption:
    case Fault::kSheetCannotBeOpened:
    case Fault::kSheetNotRegular: return kCannotOpenSheet;
    case Fault::kUsage: return kUsage;
    case Fault::kNoFileHeader: return kNoFileHeader;
    case Fault::kSizeBelowMinimum: return kSizeBelowMinimum;
    case Fault::kNoMemory: return kNoMemory;
    case Fault::kSheetShort:
    case Fault::kPngDamaged: return kFileShort;
    case Fault::kTooTall: return kTooTall;
    case Fault::kTooManyColours: return kTooManyColours;
    case Fault::kNotEightBit: return kNotEightBit;
    case Fault::kCompressed: return kCompressed;
    case Fault::kBadDimensions: return kBadDimensions;
    case Fault::kListCannotBeOpened:
    case Fault::kPaletteNotWritten: return kListOrPaletteFailed;
    case Fault::kCelNotWritten:
    case Fault::kConfigurationNotWritten: return kCelMissing;
  }
  return kCelMissing;
}

}  // namespace kisscut
