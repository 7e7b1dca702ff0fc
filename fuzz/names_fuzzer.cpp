// The cel name file reader on arbitrary bytes: every line kind, lines cut
// into pieces of 79 bytes, carriage returns, Ctrl-Z, NUL bytes, Shift-JIS
// lead bytes anywhere, and UTF-8 lists with and without a byte-order mark. The reader must hand out each cel name of the file
// once, in order, as a piece of the file's text, then automatic names; no
// name may show what would steer a terminal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cels/cels.h"
#include "harness.h"
#include "names/names.h"

namespace kisscut::fuzz {
namespace {

// The file as the reader sees it: up to the first Ctrl-Z, without a leading
// byte-order mark (which makes the list UTF-8), carriage returns dropped.
std::string SeenText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  for (char c : bytes) {
    if (c != '\r') text.push_back(c);
  }
  return text;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A name the reader made: a piece of the text, with at most `ext` added.
// Returns the earliest place at or after `from` where such a piece can end,
// or npos when there is none.
size_t FindPiece(std::string_view text, size_t from, std::string_view name, std::string_view ext) {
  size_t end = std::string_view::npos;
  if (const size_t at = text.find(name, from); at != std::string_view::npos) end = at + name.size();
  if (name.ends_with(ext)) {
    name.remove_suffix(ext.size());
    if (const size_t at = text.find(name, from); at != std::string_view::npos) end = std::min(end, at + name.size());
  }
  return end;
}

void CheckCelName(const std::string& name, std::string_view text, size_t& from) {
  // A piece is at most 79 bytes, and ".Cel" may follow it.
  Require(!name.empty() && name.size() <= 79 + 4, "a cel name is 1 to 83 bytes long");
  Require(name.find('\0') == std::string::npos && name.find('\r') == std::string::npos,
          "a cel name holds no NUL and no carriage return");
  size_t first = 0;
  while (first < name.size() && IsSpace(name[first])) ++first;
  Require(first < name.size(), "a cel name is not blank");
  Require(name[first] != '#' && name[first] != '%' && name[first] != '<',
          "comments, palette and bitmap lines are no cel names");
  const size_t end = FindPiece(text, from, name, ".Cel");
  Require(end != std::string_view::npos, "cel names come from the file in order");
  from = end;

  const std::string partner = PartnerName(Name{name}).bytes;
  Require(partner.ends_with("_.Cel") && partner.size() <= name.size() + 5, "a partner's name ends in _.Cel");
}

// No name shows a byte of what would steer a terminal: a C0 control or DEL,
// or what UTF-8 reads as a C1 or bidirectional control, wherever it begins.
// Folding case changes no byte but single-byte letters' case.
void CheckShown(const Name& name) {
  std::string shown;
  const std::string_view seen = EscapeControls(name.bytes, name.encoding, shown) ? std::string_view(shown) : name.bytes;
  for (size_t at = 0; at < seen.size(); ++at) {
    const auto byte = static_cast<uint8_t>(seen[at]);
    const auto next = static_cast<uint8_t>(at + 1 < seen.size() ? seen[at + 1] : 0);
    const auto third = static_cast<uint8_t>(at + 2 < seen.size() ? seen[at + 2] : 0);
    Require(byte >= 0x20 && byte != 0x7F, "a name shows no C0 control and no DEL");
    Require(!(byte == 0xC2 && next >= 0x80 && next <= 0x9F), "a name shows nothing UTF-8 reads as a C1 control");
    Require(!(byte == 0xE2 && ((next == 0x80 && third >= 0xAA && third <= 0xAE) || (next == 0x81 && third >= 0xA6 && third <= 0xA9))),
            "a name shows nothing UTF-8 reads as a bidirectional control");
  }
  const std::string folded = FoldAsciiCase(name.bytes, name.encoding);
  Require(folded.size() == name.bytes.size() && EqualIgnoringAsciiCase(folded, name.bytes, name.encoding),
          "folding keeps a name's length and is one name with it");
}

void CheckOtherName(const std::string& name, std::string_view text, std::string_view ext) {
  Require(name.find('\0') == std::string::npos && name.find('\r') == std::string::npos,
          "palette and bitmap names hold no NUL and no carriage return");
  Require(name.size() <= 78 + ext.size(), "palette and bitmap names are at most 78 bytes and the extension");
  Require(FindPiece(text, 0, name, ext) != std::string_view::npos, "palette and bitmap names come from the file");
}

}  // namespace
}  // namespace kisscut::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kisscut;
  using namespace kisscut::fuzz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = SeenText(bytes);

  // The file read as the run reads it: in pieces, up to its Ctrl-Z.
  std::string read;
  Require(ReadCelNameText(
              [&bytes](char* piece, size_t most) {
                const size_t got = bytes.copy(piece, most);
                bytes.remove_prefix(got);
                return got;
              },
              read),
          "a short cel name file is read");
  RunNames names{.CelNameFile = {"SET.TXT"}};
  CelNameList list = OpenCelNameFile(read, names);
  size_t from = 0;
  size_t count = 0;
  Name CelName;
  while (NextCelName(list, names, CelName)) {
    CheckCelName(CelName.bytes, text, from);
    CheckShown(CelName);
    Require(++count <= size, "no more cel names than bytes");
  }
  Require(CelName.bytes == "Kiss0000.Cel", "the first automatic name");
  Require(!NextCelName(list, names, CelName) && CelName.bytes == "Kiss0001.Cel", "automatic names count on");
  if (names.PaletteName.bytes != kDefaultPaletteName) CheckOtherName(names.PaletteName.bytes, text, ".Kcf");
  if (!names.DibName.bytes.empty()) CheckOtherName(names.DibName.bytes, text, ".DIB");
  CheckShown(names.PaletteName);
  CheckShown(names.DibName);
  return 0;
}
