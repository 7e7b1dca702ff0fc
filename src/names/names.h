// Cel name file: the names a run is given and their encodings, the list of
// cel file names read from a cel name file's text, the sheet and palette
// names it may carry, the automatic names, and the character-aware helpers
// for names.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kisscut {

// ---------------------------------------------------------------- text

// How the bytes of a name are read.
enum class Encoding : uint8_t {
  kShiftJis,  // a lead byte and the byte after it are one character
  kUtf8,      // each byte counts as one character in every search kisscut makes
};

// True for the first byte of a Shift-JIS double-byte character. The set is
// fixed; it does not follow the host's locale.
constexpr bool IsLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The number of bytes of the character that begins at `text[at]`: 2 for a
// Shift-JIS lead byte (even when it is the last byte of `text`, so that a walk
// ends there), 1 for anything else.
constexpr size_t CharLength(std::string_view text, size_t at, Encoding encoding) {
  return encoding == Encoding::kShiftJis && IsLeadByte(static_cast<uint8_t>(text[at])) ? 2 : 1;
}

// True when `text` is UTF-8 throughout: shortest forms only, no surrogates
// (U+D800 to U+DFFF), nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// A path or file name as the user wrote it, with the encoding it is read in.
struct Name {
  std::string bytes;
  Encoding encoding = Encoding::kShiftJis;
  bool operator==(const Name&) const = default;
};

// The decimal digits of `value`, at least `width` of them (zeros in front).
std::string Decimal(int64_t value, int width = 0);
// Appends `prefix` and the `digits` lowest hexadecimal digits of `code`,
// in capitals, to `out`.
void AppendHex(std::string& out, std::string_view prefix, uint32_t code, int digits);
// The most bytes the digits of a number take, its sign among them.
inline constexpr size_t kMostDigits = 20;
// The digits of `value` written at `out`, which must have room for
// kMostDigits bytes; returns how many were written. Inline, as every number
// of every message goes through it.
inline size_t PutDecimal(char* out, int64_t value) {
  if (value < 0) *out = '-';
  const auto magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* const digits = value < 0 ? out + 1 : out;
  // Most numbers fit 32 bits, whose digits take fewer steps to find.
  char* const end = magnitude <= UINT32_MAX
                        ? std::to_chars(digits, out + kMostDigits, static_cast<uint32_t>(magnitude)).ptr
                        : std::to_chars(digits, out + kMostDigits, magnitude).ptr;
  return static_cast<size_t>(end - out);
}

// ---------------------------------------------------------------- the list

// The palette's name until a `%` line gives another.
inline constexpr std::string_view kDefaultPaletteName = "Kiss.Kcf";

// The names a run holds.
struct RunNames {
  Name CelNameFile = {};  // the cel name file, as given on the command line
  Name DibName = {};      // the sheet; empty until set
  Name PaletteName = {};  // the palette file to write
};

// The cel name file's lines and where the next one begins. A list is UTF-8
// when it begins with a byte-order mark, or when its text holds a byte of
// 0x80 or above and is UTF-8 throughout; otherwise it is Shift-JIS.
struct CelNameList {
  std::string Text;          // no byte-order mark, carriage returns dropped
  Encoding TextEncoding = Encoding::kShiftJis;  // also the encoding of every name taken from it
  size_t Next = 0;           // where the next line begins in Text
  int AutoCelCount = 0;      // number of the next automatic name
};

// The most text a cel name file may hold before its Ctrl-Z.
inline constexpr size_t kLongestListText = 64 << 20;

// Reads a cel name file's text through `read`, which fills up to `size`
// bytes at `data` and returns how many it filled (fewer at the end): the
// bytes up to the first Ctrl-Z, or all of them. False when the text is
// longer than kLongestListText; nothing further is read then.
bool ReadCelNameText(const std::function<size_t(char* data, size_t size)>& read, std::string& text);

// The list of a cel name file whose text is `text`, ready to hand out its
// first line; sets PaletteName to the default, in the list's encoding.
CelNameList OpenCelNameFile(std::string_view text, RunNames& names);
// Puts the next cel name of the list into CelName and returns true; `%` and
// `<` lines on the way set PaletteName and DibName. At the end of the list
// puts the next automatic name there instead and returns false.
bool NextCelName(CelNameList& list, RunNames& names, Name& CelName);
// Reads the rest of the list, dropping its cel names: `%` and `<` lines on
// the way still set PaletteName and DibName.
void SkipRestOfList(CelNameList& list, RunNames& names);

// ---------------------------------------------------------------- paths
//
// How every host reads a name as a path: on every host, trailing spaces and
// dots of the last component are dropped; a last component of `.` or `..`
// keeps its meaning, one of nothing but spaces and dots becomes empty, and an
// empty last component names no file.

// True when `path` begins with a drive: an ASCII letter and `:`.
bool HasDrive(std::string_view path);

// The rule above, on a name's bytes: `path` with the trailing spaces and dots
// of its last component dropped. The last component begins after the last
// `\` or `/` (single-byte characters in `encoding`), or after a leading drive
// `X:`. Nothing when the path names no file.
std::optional<std::string> FilePath(std::string_view path, Encoding encoding);

// A name as the path of a host without drives: FilePath's rule, a leading
// drive dropped, and every `\` (a single-byte character in the name's
// encoding, so never the second byte of a Shift-JIS character) a `/`.
// Nothing when it names no file. Its directories are as WithoutDotDot
// leaves them.
std::optional<std::string> SlashedPath(const Name& name);

// The one rule for `..` on every host: a `..` takes away the directory
// written before it, as written, whatever that directory is on the disk (a
// link to elsewhere, or nothing at all); only a `..` with no directory
// written before it goes up from the directory the name is resolved
// against. So `link/../CEL.CEL` and `none/../CEL.CEL` are `CEL.CEL`. This is
// what Windows does with every path, and the set's confinement is checked
// after it, on the directory the name then leads to. `path` has `/` between
// its parts; its `.` parts and empty ones are dropped too, but its last part
// is kept as it is: a last `.` or `..` still names a directory.
std::string WithoutDotDot(std::string_view path);

// True when the last component of `name` (after FilePath's rule) is `.` or
// `..`: the name is a directory's, never a file's.
bool NamesADirectory(const Name& name);

// ---------------------------------------------------------------- name helpers

// Case in names: two names are one ignoring case when they differ only in
// ASCII letters (A to Z, a to z) that stand as characters of their own in
// the name's encoding. A byte inside a character is never a letter: in
// Shift-JIS the second byte of イ (0x83 0x43) and of ツ (0x83 0x63) looks
// like `C` and `c`, and the two names stay apart. (UTF-8 puts no ASCII byte
// inside a character.)

// Calls `visit` with the bytes of each character of `text` in `encoding`, in
// order: two for a Shift-JIS lead byte and the byte after it (one for a lead
// byte that ends the text), one for anything else.
template <typename Visit>
constexpr void ForEachChar(std::string_view text, Encoding encoding, Visit visit) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = std::min(CharLength(text, at, encoding), text.size() - at);
    visit(text.substr(at, length));
    at += length;
  }
}

// The lower case of an ASCII letter; any other byte as it is. Only for a
// byte known to be a character of its own.
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// `text` with the ASCII letters that are characters of their own in
// `encoding` in lower case: the form by which names are compared ignoring
// case.
std::string FoldAsciiCase(std::string_view text, Encoding encoding);
// True when `a` and `b`, both read in `encoding`, are equal ignoring the
// case of ASCII letters that are characters of their own.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b, Encoding encoding);
// How a name shows in a message, so that no name can steer the terminal:
// a control character (C0, DEL, C1) as `\x` and its code in two hex digits
// (`\x1B`), a bidirectional control (U+202A to U+202E, U+2066 to U+2069) as
// `\u` and four (`\u202E`); everything else as it is. The name is read in
// its encoding: in Shift-JIS a lead byte and a second byte (0x40 to 0x7E,
// 0x80 to 0xFC) are one character, whatever the second byte, while a byte of
// 0x80 to 0x9F that is no such pair's is a control; in UTF-8 a byte that
// begins no character shows as `\x` and the byte. A Shift-JIS name reaches a
// POSIX terminal as its bytes, and most terminals read UTF-8: a Shift-JIS
// character that holds a byte of what UTF-8 reads as a C1 or bidirectional
// control shows as `\x` and each of its bytes. Puts the shown name in
// `shown` and returns true when it is not the name itself; false when the
// name shows as it is.
bool EscapeControls(std::string_view name, Encoding encoding, std::string& shown);
// Where the file-name part of `path` begins: after its last `\` or `/`
// (single-byte characters in `encoding`), or after a leading drive.
size_t FileNameStart(std::string_view path, Encoding encoding);
// Appends `ext` when the file-name part of `name` holds no `.`.
void AddDefaultExt(Name& name, std::string_view ext);
// Position of the first byte of `text` that is not white space.
size_t SkipSpace(std::string_view text);
// Position of the last single-byte character `c` in `text`, read in
// `encoding`; npos if there is none.
size_t FindLastChar(std::string_view text, char c, Encoding encoding);

}  // namespace kisscut
