#pragma once

// A .jed as simulate runs it (jed_command.cpp): its equations as a source the
// logic reader reads, and its V fields as a vector file.

#include <string>

namespace prombin::cli {

// file's map as a GALasm source; vectors, when given, gets its V fields as a
// vector file (empty when it has none). An exit code after the complaint.
[[nodiscard]] int JedecForSimulation(const std::string& file, std::string& source,
                                     std::string* vectors);

} // namespace prombin::cli
