// What every fuzz target needs: a way to stop with a message when a property
// does not hold, and the statuses with which a sheet is refused.
#pragma once

#include <string_view>

namespace kisscut::fuzz {

// Every target's LLVMFuzzerInitialize (in harness.cpp) keeps a handle on
// the real standard error for Require, before libFuzzer sends standard
// error to /dev/null (-close_fd_mask=2).

// True for the statuses with which the bytes of a sheet are refused.
bool RefusesSheet(int status);

// Ends the process with `what` on the kept standard error when `condition`
// is false; libFuzzer then saves the input as a crash.
void Require(bool condition, std::string_view what);

}  // namespace kisscut::fuzz
