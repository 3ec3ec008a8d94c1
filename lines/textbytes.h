#pragma once

// A text file's bytes made into the UTF-8 text the readers take. Editors on
// Windows save "Unicode" text as UTF-16 with a byte order mark; read as UTF-8
// every other byte is a NUL, a fault on every character. Such a file is
// decoded; one that cannot be read as text gets one fault that says what it is.

#include <string>
#include <string_view>

namespace prombin::lines {

struct TTextBytes {
  bool ok = false;
  std::string text;  // UTF-8, without a UTF-16 byte order mark; a UTF-8 one stays
  std::string fault; // when not ok: what the file is, e.g. "é um texto UTF-32; ..."
};

[[nodiscard]] TTextBytes TextFromBytes(std::string_view bytes);

} // namespace prombin::lines
