#pragma once

// Every system call the commands make, for POSIX and Windows. Names are UTF-8
// on both; errors are errno values, which both systems' C libraries set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace prombin::cli {

// The most any one input may hold: far above any PROM or EPROM image, and
// small enough that a stream without end stops long before memory runs out.
inline constexpr std::size_t kInputLimit = std::size_t{256} << 20;

enum class TReadOutcome { roRead, roFailed, roTooBig };

// One input, opened when made and read whole once.
class TInputFile {
public:
  // "-" is standard input.
  explicit TInputFile(const std::string& name);
  TInputFile(TInputFile&& other) noexcept;
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;
  TInputFile& operator=(TInputFile&&) = delete;
  ~TInputFile();

  [[nodiscard]] bool IsOpen() const { return fd_ >= 0 || folder_; }
  // errno of the failed open or read.
  [[nodiscard]] int Error() const { return error_; }
  // Appends everything up to the end to bytes; roTooBig past limit bytes of
  // this input. bytes is as it was when the outcome is not roRead.
  [[nodiscard]] TReadOutcome ReadAll(std::vector<std::uint8_t>& bytes, std::size_t limit);
  // Appends up to most bytes, as one read returns them; the count, 0 at the
  // end, or -1 after a failed read (then Error(), and bytes as it was).
  [[nodiscard]] long ReadPiece(std::vector<std::uint8_t>& bytes, std::size_t most);
  // The size of a regular file, 0 for anything else; a hint for reserving.
  [[nodiscard]] std::size_t RegularSize() const;

private:
  int fd_ = -1;
  int error_ = 0;
  bool owned_ = false;
  bool folder_ = false; // a folder where the system cannot open one (Windows)
};

// Asks for large memory pages over a big buffer (Linux; elsewhere nothing).
// Page faults are most of the cost of holding an input: 1,000,000 values to
// a .BIN took 51 ms of CPU with 2,300 faults without this, 23 ms with 800
// (perf stat, 20 runs each).
void PreferLargePages(void* data, std::size_t size);

// The command line as UTF-8 (on Windows from the wide command line).
[[nodiscard]] std::vector<std::string> Arguments(int argc, char** argv);

// Binary standard input and output, and UTF-8 messages on a Windows console.
void PrepareStandardStreams();

[[nodiscard]] bool StandardOutputIsTerminal();

// Writes everything to standard output; returns 0 or the errno that stopped it.
[[nodiscard]] int WriteStandardOutput(const void* data, std::size_t size);

// A short Portuguese text for an errno value.
[[nodiscard]] std::string ErrorText(int error);

// What stands at a path, a link taken by its target (a dangling link is nothing).
enum class TPathKind { pkNothing, pkFolder, pkOther };

[[nodiscard]] TPathKind PathKind(const std::string& name);

// Gives the file from the name to, never replacing anything there, and flushes
// the folder. 0, EEXIST when to is taken, or the errno that stopped it; from
// is left as it was unless it succeeds.
[[nodiscard]] int PlaceNewFile(const std::string& from, const std::string& to);

// Removes a file this program made; false when it could not.
bool RemoveFile(const std::string& name);

} // namespace prombin::cli
