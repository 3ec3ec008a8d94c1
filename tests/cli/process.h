#pragma once

// Runs a program as a user's shell would, with standard input from a file or
// a pipe and the two outputs caught in files; POSIX and Windows.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace prombin::test {

struct TRun {
  int code = -1; // -1 only when the program could not be started; err then says why
  std::string out;
  std::string err;
};

struct TProcessIo {
  std::filesystem::path folder;                // the working folder; the caught files go here too
  std::optional<std::string> input;            // standard input; none: an empty one
  bool piped = false;                          // input through a pipe rather than a file
  std::filesystem::path stdoutPath;            // replaces the caught standard output (e.g. /dev/full)
  std::optional<unsigned long> addressLimit;   // POSIX: the child's address-space limit in bytes
};

// program's exit code (128 + signal when a signal ended it), and what it wrote.
// A start that fails for a passing reason (fork's EAGAIN, ETXTBSY, ...) is
// tried again; a program that started is always waited for to its end.
[[nodiscard]] TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                              const TProcessIo& io);

[[nodiscard]] std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, const std::string& content);

// A new, empty folder under the system's temporary folder.
[[nodiscard]] std::filesystem::path NewTempFolder(const std::string& prefix);

} // namespace prombin::test
