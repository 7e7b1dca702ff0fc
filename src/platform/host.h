// What the host implementations (posix.cpp, windows.cpp) share beyond
// platform.h: the rule for a path's last component and the name of an
// output's temporary file. Included by the platform layer only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kisscut {

// `path` with the trailing spaces and dots of its last component dropped. The
// last component begins after the last `\` or `/` (single-byte characters in
// `encoding`), or after a leading drive `X:`. A last component of `.` or `..`
// is kept; when the component is empty, or becomes empty, the path names no
// file and nothing is returned.
std::optional<std::string> FilePath(std::string_view path, Encoding encoding);

// What an output's name is followed by to name the file its bytes go to
// before it takes the output's name: `BODY.Cel` is written as
// `BODY.Cel.kisscut-<pid>.tmp` beside it, so that a person who finds one left
// behind (the process was killed) knows what it is. When that name is taken,
// attempt 1 tries `BODY.Cel.kisscut-<pid>-1.tmp`, and so on.
std::string TemporarySuffix(long processId, int attempt);
// How many temporary names are tried before the output is given up.
constexpr int kTemporaryNames = 100;

}  // namespace kisscut
