// The whole-conversion target's input, shared by the target and the seed
// maker: one byte of options, the length of the cel name file (two bytes,
// little-endian), the cel name file, then the sheet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kisscut::fuzz {

struct ConvertInput {
  bool noOffsets = false;    // run with -O-
  bool oneArgument = false;  // name only the cel name file; the sheet comes from its `<` line
  bool english = false;      // messages in English
  bool fullColour = false;   // run with --cels=32
  bool continuing = false;   // continue from a configuration given (kGivenConfiguration)
  std::string_view list;
  std::string_view sheet;
};

constexpr uint8_t kNoOffsets = 1;
constexpr uint8_t kOneArgument = 2;
constexpr uint8_t kEnglish = 4;
constexpr uint8_t kFullColour = 8;
constexpr uint8_t kContinuing = 16;

// The configuration a run continues from: a cel, a comment and a set.
constexpr std::string_view kGivenConfiguration = "; given\r\n#0 BODY.Cel\r\n$0 1,1\r\n";

// Missing parts are empty; a length beyond the data takes what there is.
inline ConvertInput SplitConvertInput(std::string_view data) {
  ConvertInput input;
  if (data.empty()) return input;
  const auto options = static_cast<uint8_t>(data[0]);
  input.noOffsets = (options & kNoOffsets) != 0;
  input.oneArgument = (options & kOneArgument) != 0;
  input.english = (options & kEnglish) != 0;
  input.fullColour = (options & kFullColour) != 0;
  input.continuing = (options & kContinuing) != 0;
  data.remove_prefix(1);
  size_t length = 0;
  if (data.size() >= 2) {
    length = static_cast<uint8_t>(data[0]) | static_cast<size_t>(static_cast<uint8_t>(data[1])) << 8;
    data.remove_prefix(2);
  }
  input.list = data.substr(0, length);
  input.sheet = data.substr(input.list.size());
  return input;
}

inline std::string JoinConvertInput(const ConvertInput& input) {
  std::string data;
  data.push_back(static_cast<char>((input.noOffsets ? kNoOffsets : 0) | (input.oneArgument ? kOneArgument : 0) |
                                   (input.english ? kEnglish : 0) | (input.fullColour ? kFullColour : 0) |
                                   (input.continuing ? kContinuing : 0)));
  data.push_back(static_cast<char>(input.list.size() & 0xFF));
  data.push_back(static_cast<char>((input.list.size() >> 8) & 0xFF));
  data.append(input.list);
  data.append(input.sheet);
  return data;
}

}  // namespace kisscut::fuzz
