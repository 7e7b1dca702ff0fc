// Starter configuration: the KiSS configuration file that shows a set's cels
// where they lay on the sheet, so that a viewer opens the doll at once. Its
// lines are tabled at the top of cnf.cpp.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "cels/cels.h"
#include "image/image.h"
#include "names/names.h"

namespace kisscut {

// A cel as the configuration places it, an object of its own: its name as
// the list gives it, and the object's position, which with the cel's own
// offsets added is where the cel's top-left pixel lay on the sheet.
struct PlacedCel {
  Name CelName;
  int x = 0;
  int y = 0;
  bool operator==(const PlacedCel&) const = default;
};

// Where the configuration places `cel`; nothing for a cel that was not
// written or that holds no drawing (its file is one transparent pixel).
std::optional<PlacedCel> Placed(const CelReport& cel);

// What the configuration says.
struct Configuration {
  Name DibName;      // named in the first comment line, with the cel name file
  Name CelNameFile;
  int width = 0;     // the playfield: the sheet's size, which holds every cel
  int height = 0;
  Name PaletteName;
  std::vector<PlacedCel> cels;  // in the order they were cut
};

// The configuration's name for the cel name file `CelNameFile`: its file
// name with the extension replaced by ".CNF", or ".cnf" when the list's
// name is in lower case; a name without an extension gets one.
Name ConfigurationName(const Name& CelNameFile);

// True when viewers may not find a file of this name: it lies in a
// directory, holds a character other than A-Z a-z 0-9 _ - . ~ !, or is
// longer than 8.3.
bool ViewersMayNotFind(const Name& name);

// Makes the configuration file and hands it to `write`; returns what `write`
// returns.
bool WriteConfiguration(const Configuration& configuration,
                        const std::function<bool(std::span<const Bytes> file)>& write);

}  // namespace kisscut
