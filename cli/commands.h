#pragma once

// What the commands of prombin-cli share: exit codes, their inputs (image.cpp)
// and their outputs (output.cpp). Each command's options, checks and run are
// in its family's file (see command_line.h).

#include "catalogue/catalogue.h"
#include "core/binimage.h"
#include "core/entry.h"
#include "formats/formats.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::cli {

// Also listed in --help and in the README.
enum TExitCode : int {
  ecWritten = 0,
  ecFaultyInput = 1,
  ecUsage = 2,
  ecOutputExists = 3,
  ecNotWritten = 4,
  ecDiffers = 5,
  ecDoesNotFit = 6,
};

// The image build and verify make from value files.
struct TImageRequest {
  TTargetDevice target = TTargetDevice::td8Bits;
  TConversionMode mode = TConversionMode::cmReplicate;
  std::vector<std::string> inputs;  // "-" for standard input; none means standard input
  std::optional<std::uint64_t> size; // the device's size, padded with fill
  std::uint8_t fill = 0;
  std::string sizeName = "de --size"; // whose size it is, for "mais que os N bytes de --size"
};

enum class TOutputFormat { ofBin, ofIntelHex, ofSRecord };

struct TBuildRequest {
  TImageRequest image;
  TOutputFormat format = TOutputFormat::ofBin;
  std::uint32_t offset = 0;
  std::string output; // "-" for standard output
  bool info = false;  // the image's facts on standard error
};

// An input that holds an image: raw binary, Intel HEX or S-records.
struct TImageInput {
  std::string name;                      // "-" for standard input
  std::optional<formats::TFormat> from;  // none: recognised by content
  std::optional<std::uint8_t> fill;      // for gaps between records; none: a gap is a fault
  std::optional<std::uint32_t> offset;   // the image's first address; none: the lowest given
};

// Prints "prombin-cli: message" on standard error.
void Complain(const std::string& message);

// A message about a place in a file, as compilers write it so that editors
// jump to it: "FILE:LINE: message", "FILE:LINE:COLUMN: message" (column 0:
// none). Without a line it is about the whole file: "prombin-cli: FILE: message".
void ComplainAt(const std::string& file, std::size_t line, std::size_t column,
                const std::string& message);

// An input read whole, or a complaint and false.
[[nodiscard]] bool ReadInput(const std::string& name, TBinImage& bytes);

// A text input (a description, names, vectors) read whole as UTF-8: a UTF-16
// file with its byte order mark is decoded; one that is no text (UTF-32, NUL
// bytes) gets one complaint that says what it is, and false.
[[nodiscard]] bool ReadTextInput(const std::string& name, std::string& text);

// The image an input holds, from its first address (start); false after the complaint.
[[nodiscard]] bool ReadImageInput(const TImageInput& input, TBinImage& image,
                                  std::uint32_t& start, formats::TFormat& format);

// Why an image input of 0 bytes gives nothing: "tem 0 bytes", or for a HEX or
// S-record file "não tem nenhum registro de dados".
[[nodiscard]] std::string EmptyImage(formats::TFormat format);

// The image of request's values, padded to its size; on any fault the
// complaints are made and the exit code is returned instead.
[[nodiscard]] int MakeImage(const TImageRequest& request, TBinImage& image);

// True, after the complaint, when output is "-" and standard output a
// terminal: an image there would only garble the screen.
[[nodiscard]] bool RefuseTerminal(const std::string& output);

// Text or bytes on standard output: ecWritten, or ecNotWritten after the complaint.
[[nodiscard]] int Print(std::string_view text);
[[nodiscard]] int PrintBytes(std::span<const std::uint8_t> bytes);

// An image as a new file through core's writer, or on standard output ("-"),
// as .BIN, Intel HEX or S-records from offset.
[[nodiscard]] int Emit(const std::string& output, TOutputFormat format, const TBinImage& image,
                       std::uint32_t offset);

// What build does with its image: the format, the offset check, the file that
// must not exist or standard output, and --info.
[[nodiscard]] int WriteImage(const TBuildRequest& request, TBinImage image);

// Chips' files as split writes them (pair_commands.cpp): every file or none,
// each first written beside its name, never over anything.
[[nodiscard]] int SaveAll(const std::vector<std::string>& names, const std::vector<TBinImage>& images);

// The chips' files from one name: NAME.lo.EXT and NAME.hi.EXT for nibbles,
// NAME.0.EXT, NAME.1.EXT, ... for ways chips.
[[nodiscard]] std::vector<std::string> PairNames(const std::string& name, bool nibbles,
                                                 unsigned ways);

} // namespace prombin::cli
