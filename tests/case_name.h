// How a table case is shown in test listings: by its name alone.
#pragma once

#include <ostream>
#include <string_view>

namespace kisscut::test {

template <typename Case>
  requires requires(const Case& c) { std::string_view(c.name); }
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

}  // namespace kisscut::test
