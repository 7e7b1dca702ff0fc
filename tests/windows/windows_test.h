// What the Windows host layer's tests share: how a table case is shown, and
// the child mode, in which the program writes a fixed set of messages
// through the layer and ends, its streams redirected by the test that
// started it.
#pragma once

#include <ostream>
#include <string_view>

namespace kisscut::test {

// Shows a table case in test listings by its name alone.
template <typename Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// The argument that starts the child.
inline constexpr const wchar_t* kWriteStreams = L"--write-streams";

// Writes the messages and returns the exit status.
int WriteStreams();

}  // namespace kisscut::test
