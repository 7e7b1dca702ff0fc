// Configurations: the starter one, the KiSS configuration file that shows a
// set's cels as they were drawn on the sheet, so that a viewer opens the doll
// at once (its lines are tabled at the top of cnf.cpp); and one read, its
// objects arranged per set, its cels' depth changed and the cels of a sheet
// it lacks added, written back with every line not changed as it was
// (model.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cels/cels.h"
#include "image/image.h"
#include "names/names.h"

namespace kisscut {

// Where the configuration puts an object on a set.
struct Position {
  int x = 0;
  int y = 0;
  bool operator==(const Position&) const = default;
};

// Where the configuration places `cel` as the sheet was drawn: the position
// of its object, which with the cel's own offsets is where its top-left
// pixel was drawn. A partner's pixels were drawn in the first frame,
// `PartnerOffset` columns left of its own (0 for a frame's own cel), so it
// stands over the first frame and the figure shows whole. Nothing for a cel
// that was not written or that holds no drawing (its file is one
// transparent pixel).
std::optional<Position> Placed(const CelReport& cel, int PartnerOffset);

// A cel as the configuration lists it: its name as the list gives it, and
// the object it belongs to.
struct ListedCel {
  Name CelName;
  size_t object = 0;
};

// An object of the configuration: where it stands as the sheet was drawn,
// and the corner of the frame it was cut from (a pair's first frame).
struct PlacedObject {
  Position onSheet;
  Position corner;
  bool flagged = false;  // a frame of it carries a flag pixel
};

// The objects and cels of a configuration, gathered frame by frame, and
// what tells whether the sheet was drawn in registration: every flagged
// frame the first frame's size, as when each garment is drawn in a frame of
// the body's size where it sits on the body.
struct Arrangement {
  std::vector<ListedCel> cels;  // in the order they were cut
  std::vector<PlacedObject> objects;
  std::optional<Position> firstCorner = {};  // of the first frame that passed the size rule
  Position firstSize;                        // its x1 - x0 and y1 - y0
  bool inRegistration = true;
};

// Adds the cels of `frame` that show a drawing. A frame's cel and its
// partner are one object when both frames are flagged (both cels carry
// offsets from their frames' corners, or both are fixed boxes), so that one
// position shows both whole; otherwise each is an object of its own.
void Place(const FrameReport& frame, Arrangement& arrangement);

// The number of sets a configuration has, each on a `$` line of its own.
inline constexpr int kSets = 10;
// Every set, as a cel without a `:` list shows on.
inline constexpr uint16_t kAllSets = (1 << kSets) - 1;

// Where each object stands on `set`, in object order. Set 0 shows the
// sheet as drawn. Every other set is the same, but for a sheet drawn in
// registration: there every flagged frame's objects stand on the first
// frame, so the doll is dressed.
std::vector<Position> Positions(const Arrangement& arrangement, int set);

// What the configuration says.
struct Configuration {
  Name DibName;      // named in the first comment line, with the cel name file
  Name CelNameFile;
  int width = 0;     // the playfield: the sheet's size, which holds every cel
  int height = 0;
  Name PaletteName;                // as NameInConfiguration gives it, as is each cel's name
  const Arrangement& arrangement;  // as AsWritten gives it
};

// The configuration's name for the cel name file `CelNameFile`: its file
// name with the extension replaced by ".CNF", or ".cnf" when the list's
// name is in lower case; a name without an extension gets one.
Name ConfigurationName(const Name& CelNameFile);

// The name a configuration lists for the file that a host writes for
// `name`: the file's name exactly as it was written, on every host: the
// trailing spaces and dots of its last component dropped, and a leading
// drive (a name with a drive is written, when at all, in the set's own
// directory). Nothing when it names no file, or when that name cannot stand
// in a configuration as it is: a blank, `;`, `*`, `:` or a control
// character (a line end among them) in it, which viewers read as the end of
// the name, a comment, a palette, the sets or a new line, or a Shift-JIS
// lead byte at its end, which would take the line's end into the name.
std::optional<Name> NameInConfiguration(const Name& name);

// `arrangement` with each cel under the name NameInConfiguration gives it;
// the cels whose names cannot stand in a configuration are left out and
// added to `left`, and so is every object that then holds no cel.
Arrangement AsWritten(const Arrangement& arrangement, std::vector<Name>& left);

// True when viewers may not find a file of this name: it lies in a
// directory, holds a character other than A-Z a-z 0-9 _ - . ~ !, or is
// longer than 8.3.
bool ViewersMayNotFind(const Name& name);

// Appends the `$` line of a set in palette group `group`: `x,y` for each
// position, `*` for none; about every 200 bytes the line goes on on the
// next, which begins with a space. Each line ends in `lineEnd`.
void AppendSetLine(std::string& text, char group, std::span<const std::optional<Position>> positions,
                   std::string_view lineEnd);

// Makes the configuration file and hands it to `write`; returns what `write`
// returns.
bool WriteConfiguration(const Configuration& configuration,
                        const std::function<bool(std::span<const Bytes> file)>& write);

// ------------------------------------------------------------ a configuration read

// A configuration as read, to arrange its objects per set and change their
// depth, and to write back with every line it did not change kept byte for
// byte: comments, FKiSS, palettes, the playfield and lines it does not
// know. Made by ReadConfigurationFile; the functions below keep it whole.
struct ConfigurationFile {
  // A line of `text`: from `start` to `end`, then its line end up to `next`.
  struct Line {
    enum class Kind { kKept, kCel, kSet, kSetGoesOn };  // kSet: the first line of one of the kSets sets
    Kind kind = Kind::kKept;
    size_t start = 0;
    size_t end = 0;
    size_t next = 0;
  };
  // A `#` line: the object it belongs to, the cel it names, its line, and
  // the sets it shows on (bit k for set k), as its `:` list gives them.
  struct CelLine {
    size_t object = 0;
    Name CelName;
    size_t line = 0;
    uint16_t sets = kAllSets;
  };
  // A set's positions, in object order; nothing for an object without one
  // (`*`). A set read keeps the lines it was read from (its `$` line and the
  // lines that go on from it) until it is changed; a set the file lacks
  // repeats set 0 until an object is moved on it.
  struct Set {
    std::vector<std::optional<Position>> at;
    char group = '0';     // the palette group
    bool arranged = false;
    bool changed = false;
    size_t line = 0;      // the first of its lines, when read
    size_t lines = 0;     // how many, 0 for a set the file lacks
  };
  std::string text;  // the bytes read, then the lines added (AddLackingCels)
  std::vector<Line> lines;
  std::vector<CelLine> cels;  // in the order listed, the first on top
  std::vector<Set> sets;      // kSets of them
  size_t objects = 0;         // one more than the highest object number
  std::optional<Position> playfield;  // the first `(` line's width and height, when it is `(w,h)`
  std::string lineEnd = "\r\n";     // the file's first, for the lines written anew
};

// Why a configuration cannot be read, and on which line (counted from 1).
struct ConfigurationError {
  enum class Reason {
    kNone,
    kNotText,            // a NUL or a control character other than a tab, a line end or Ctrl-Z
    kLineTooLong,        // 256 bytes or more, which viewers cut
    kBadCel,             // a `#` line without an object number or a cel name
    kTooManyObjects,     // an object number of kMostObjects or more
    kBadPositions,       // a `$` line that is not a palette group and `x,y` or `*` for each object
    kNegativePosition,
    kHugePosition,       // beyond kMostPosition
    kTooFewPositions,    // fewer positions than objects
    kTooManyPositions,
    kCelNotThere,        // a cel that CelsNotThere did not find
  };
  Reason reason = Reason::kNone;
  size_t line = 0;
  bool operator==(const ConfigurationError&) const = default;
};

// The most objects, and the largest coordinate, a configuration may hold.
inline constexpr size_t kMostObjects = 65536;
inline constexpr int kMostPosition = 32767;

// Reads `text` into `file`, in time linear in its length; on an error,
// says which line and why, and `file` is not to be used.
ConfigurationError ReadConfigurationFile(std::string_view text, ConfigurationFile& file);

// What a cel's name is compared by in a configuration: its name there
// (NameInConfiguration), ASCII case folded, as viewers find files on disks
// that ignore case.
std::string ConfigurationKey(const Name& CelName);

// Adds to `file` the cels of `arrangement` (as AsWritten gives it) that it
// does not list, as new objects numbered after its highest, each standing
// where it was drawn on every set: a pair the arrangement makes one object
// is one, and a cel whose partner the file lists is an object of its own.
// Their `#` lines, in the file's line end, go above its first `#` line (or
// its first `$` line, or at its end), the cel cut last on top as in the
// starter configuration; every set takes their positions and is written
// anew. The file's own objects, cels and other lines stay as they are. A cel
// that would need an object number of kMostObjects or a line viewers cut is
// left out and added to `left`. Returns how many cels were added.
size_t AddLackingCels(ConfigurationFile& file, const Arrangement& arrangement, std::vector<Name>& left);

// The lines naming cels that `there` does not know, in the order the cels
// are listed. Such lines stay as they are in what is written.
std::vector<ConfigurationError> CelsNotThere(const ConfigurationFile& file,
                                             const std::function<bool(const Name& CelName)>& there);

// The number of the first line of FKiSS code (a line beginning `;@`), if
// any: kept as it is, never run.
std::optional<size_t> FirstFkissLine(const ConfigurationFile& file);

// Where each object stands on `set` (0 to kSets - 1): a set the file lacks
// shows set 0's positions.
const std::vector<std::optional<Position>>& PositionsOn(const ConfigurationFile& file, int set);

// Puts `object` at `to` on `set`; a set the file lacked starts as a copy
// of set 0. False, and nothing changed, for a set, object or position out
// of range.
bool MoveObject(ConfigurationFile& file, int set, size_t object, Position to);

// Places every object on set `to` where set `from` shows it, as moves; an
// object `from` shows nowhere keeps its place on `to`.
void CopySet(ConfigurationFile& file, int from, int to);

// Brings each cel of `object` one place forward, past the cel of another
// object listed just above it, or sends each one place back, past the cel
// listed just below it; its own cels keep their order among themselves.
// False when none of them could move.
bool BringForward(ConfigurationFile& file, size_t object);
bool SendBack(ConfigurationFile& file, size_t object);

// The configuration with its changes: the `#` lines in their new order in
// the places `#` lines held, the sets changed written anew, and always
// kSets `$` lines, the ones the file lacked after its last (a set never
// arranged repeats set 0). Every other line is as it was read.
std::string WriteConfigurationFile(const ConfigurationFile& file);

}  // namespace kisscut
