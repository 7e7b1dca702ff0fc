// What the Windows host layer's tests share: the child modes, in which the program writes a fixed set of messages
// through the layer and ends, its streams redirected or its console made by
// the test that started it.
#pragma once

#include "case_name.h"

namespace kisscut::test {

// The arguments that start the child: with its streams redirected to files,
// or in a console of its own.
inline constexpr const wchar_t* kWriteStreams = L"--write-streams";
inline constexpr const wchar_t* kWriteConsole = L"--write-console";

// Write the messages and return the exit status.
int WriteStreams();
int WriteToConsole();

}  // namespace kisscut::test
