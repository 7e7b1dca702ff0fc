// Entry of the Windows host layer's tests: GoogleTest, or, with
// --write-streams or --write-console, the child whose redirected streams or
// console a test reads back.
#include <gtest/gtest.h>

#include <string_view>

#include "windows_test.h"

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring_view(argv[1]) == kisscut::test::kWriteStreams) return kisscut::test::WriteStreams();
  if (argc == 2 && std::wstring_view(argv[1]) == kisscut::test::kWriteConsole) return kisscut::test::WriteToConsole();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
