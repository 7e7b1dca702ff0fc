// Tests of what every host shares, run in the Linux build and in the Windows
// one: UTF-8, decimal digits, the rule for a path's last component and the
// names of new files.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "case_name.h"
#include "names/names.h"
#include "platform/platform.h"

namespace kisscut::test {
namespace {

using test::PrintTo;  // found for the table cases declared here

// One row of the UTF-8 table: the bytes to judge and the verdict expected for the string as a
// whole.
struct Utf8Case {
  // Becomes the end of the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P, so it
  // must be unique in its table and hold only letters, digits and underscores.
  const char* name;
  // Filled from a plain literal, which ends at its first NUL: a case with a zero byte inside would
  // need an explicit length.
  std::string text;
  bool valid;
};

class IsValidUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(IsValidUtf8Test, TellsUtf8FromAnythingElse) { EXPECT_EQ(IsValidUtf8(GetParam().text), GetParam().valid); }

// The cases stand in pairs on both sides of a limit. ED 9F BF is U+D7FF and passes, while ED A0 80
// would be U+D800, a surrogate, and fails; F4 8F BF BF is U+10FFFF, and F4 90 80 80 would be one
// past it. C0 AF spells the slash, 2F, in two bytes where one is enough, so it is refused as
// overlong.
INSTANTIATE_TEST_SUITE_P(Cases, IsValidUtf8Test,
                         testing::Values(Utf8Case{"empty", "", true}, Utf8Case{"ascii", "SET.TXT", true},
                                         Utf8Case{"two_bytes", "Jos\xC3\xA9", true},
                                         Utf8Case{"three_bytes", "\xE8\xA1\xA8.Cel", true},
                                         Utf8Case{"four_bytes", "\xF0\x9F\x98\x80", true},
                                         Utf8Case{"last_before_surrogates", "\xED\x9F\xBF", true},
                                         Utf8Case{"highest", "\xF4\x8F\xBF\xBF", true},
                                         Utf8Case{"overlong_two", "\xC0\xAF", false},
                                         Utf8Case{"overlong_three", "\xE0\x80\xAF", false},
                                         Utf8Case{"overlong_four", "\xF0\x80\x80\xAF", false},
                                         Utf8Case{"surrogate", "\xED\xA0\x80", false},
                                         Utf8Case{"above_highest", "\xF4\x90\x80\x80", false},
                                         Utf8Case{"lead_past_f4", "\xF5\x80\x80\x80", false},
                                         Utf8Case{"cut_short", "Jos\xC3", false},
                                         Utf8Case{"lone_continuation", "\x80", false},
                                         Utf8Case{"continuation_missing", "\xC3(", false},
                                         Utf8Case{"shift_jis", "\x95\x5C.Cel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The width is a minimum and counts digits only: -5 at width 3 gives three digits after the sign,
// and 1234 at width 2 keeps all four. A negative width pads nothing. 4294967296 no longer fits in
// 32 bits, and the lowest int64_t has no positive counterpart in that type, so plain negation
// would overflow on it.
TEST(DecimalTest, WritesDigitsWithZerosInFrontToWidth) {
  const struct {
    int64_t value;
    int width;
    std::string digits;
  } cases[] = {{0, 0, "0"},
               {7, 3, "007"},
               {1234, 2, "1234"},
               {20, 3, "020"},
               {-5, 3, "-005"},
               {42, -1, "42"},
               {4294967296, 0, "4294967296"},
               {std::numeric_limits<int64_t>::max(), 0, "9223372036854775807"},
               {std::numeric_limits<int64_t>::min(), 0, "-9223372036854775808"}};
  // The loop makes one test of all rows, so the message has to say which row failed.
  for (const auto& c : cases) EXPECT_EQ(Decimal(c.value, c.width), c.digits) << c.value << " width " << c.width;
}

struct PathCase {
  const char* name;
  std::string path;
  Encoding encoding;
  // Holds the whole path with its end trimmed, not just the last component; nullopt where that
  // component names nothing.
  std::optional<std::string> file;
};

class FilePathTest : public testing::TestWithParam<PathCase> {};

// Spaces and dots go in any mix, so "BODY . ." becomes "BODY", but a last component of exactly "."
// or ".." stays. "..." trims down to nothing and gives nullopt.
TEST_P(FilePathTest, DropsTrailingSpacesAndDotsOfTheLastComponent) {
  EXPECT_EQ(FilePath(GetParam().path, GetParam().encoding), GetParam().file);
}

constexpr Encoding kSjis = Encoding::kShiftJis;
constexpr Encoding kUtf8 = Encoding::kUtf8;

// The encoding decides what 0x5C means. In Shift-JIS 0x95 is a lead byte and takes the 0x5C after
// it as its second half, so the character stays whole; read as UTF-8, the same 0x5C is a separator
// with nothing behind it, hence nullopt. Likewise 0x81 keeps the dot that follows it in Shift-JIS
// and loses it in UTF-8. A drive's colon also starts a new component, as "C:" and "C:." show.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePathTest,
    testing::Values(PathCase{"plain", "BODY.Cel", kSjis, "BODY.Cel"},
                    PathCase{"dot_and_space", "BODY.Cel. ", kSjis, "BODY.Cel"},
                    PathCase{"dots_and_spaces", "BODY . .", kSjis, "BODY"},
                    PathCase{"inner_dots_stay", "a.b.", kSjis, "a.b"},
                    PathCase{"after_backslash", "sub\\SET.TXT  ", kSjis, "sub\\SET.TXT"},
                    PathCase{"after_slash", "sub/x.", kSjis, "sub/x"},
                    PathCase{"earlier_components_stay", "sub. \\x", kSjis, "sub. \\x"},
                    PathCase{"dot", ".", kSjis, "."}, PathCase{"dot_dot", "..", kSjis, ".."},
                    PathCase{"dot_dot_last", "sub\\..", kSjis, "sub\\.."},
                    PathCase{"dots_only", "...", kSjis, std::nullopt},
                    PathCase{"dot_space", ". ", kSjis, std::nullopt},
                    PathCase{"space_only", "sub\\ ", kSjis, std::nullopt},
                    PathCase{"ends_in_separator", "sub\\", kSjis, std::nullopt},
                    PathCase{"empty", "", kSjis, std::nullopt},
                    PathCase{"drive_only", "C:", kSjis, std::nullopt},
                    PathCase{"drive_dot", "C:.", kSjis, "C:."},
                    PathCase{"drive_relative", "C:x. ", kSjis, "C:x"},
                    PathCase{"second_byte_0x5c_is_no_separator", "\x95\x5C", kSjis, "\x95\x5C"},
                    PathCase{"after_double_byte_character", "\x95\x5C.", kSjis, "\x95\x5C"},
                    PathCase{"double_byte_then_separator", "\x95\x5C\\x", kSjis, "\x95\x5C\\x"},
                    PathCase{"lead_byte_takes_the_dot", "\x81.", kSjis, "\x81."},
                    PathCase{"utf8_takes_0x5c_as_separator", "\x95\x5C", kUtf8, std::nullopt},
                    PathCase{"utf8_lead_byte_and_dot", "\x81.", kUtf8, "\x81"}),
    [](const auto& info) { return std::string(info.param.name); });

// An ASCII name as the host's calls take it.
HostString Host(std::string_view name) { return HostString(name.begin(), name.end()); }

// Attempt 0 adds no number of its own; a later one follows the process number after a hyphen.
TEST(TemporaryNameTest, NamesTheOutputTheProgramTheProcessAndTheAttempt) {
  EXPECT_EQ(TemporaryName(Host("BODY.Cel"), 1234, 0), Host("BODY.Cel.kisscut-1234.tmp"));
  EXPECT_EQ(TemporaryName(Host("BODY.Cel"), 1234, 2), Host("BODY.Cel.kisscut-1234-2.tmp"));
  // A file name is at most 255 long: an output's name that would take the
  // temporary one past it is left out.
  const HostString longest(255 - std::string_view(".kisscut-1234.tmp").size(), 'A');
  // The suffix is 17 long, so a name of 238 comes to exactly 255 and is still kept.
  EXPECT_EQ(TemporaryName(longest, 1234, 0), longest + Host(".kisscut-1234.tmp"));
  // One more makes 256: the output's name goes, and the dot that joined it goes too.
  EXPECT_EQ(TemporaryName(longest + Host("A"), 1234, 0), Host("kisscut-1234.tmp"));
  // The attempt counts towards the length: "-2" brings the same 238 to 257, so a name that fits at
  // attempt 0 can be dropped at a later one.
  EXPECT_EQ(TemporaryName(longest, 1234, 2), Host("kisscut-1234-2.tmp"));
}

}  // namespace
}  // namespace kisscut::test
