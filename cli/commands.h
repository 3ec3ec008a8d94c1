#pragma once

// The commands of prombin-cli; each returns the process's exit code.

#include "catalogue/catalogue.h"
#include "core/binimage.h"
#include "core/entry.h"
#include "formats/formats.h"

#include <cstdint>
#include <optional>
#include <string>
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

[[nodiscard]] int RunBuild(const TBuildRequest& request);

// An input that holds an image: raw binary, Intel HEX or S-records.
struct TImageInput {
  std::string name;                      // "-" for standard input
  std::optional<formats::TFormat> from;  // none: recognised by content
  std::optional<std::uint8_t> fill;      // for gaps between records; none: a gap is a fault
  std::optional<std::uint32_t> offset;   // the image's first address; none: the lowest given
};

// What verify --device knows of the part read back.
struct TPartCheck {
  std::uint8_t mask = 0xFF; // the bits the part has: 0x0F for a 4-bit part
  std::uint8_t blank = 0;   // its blank byte, expected past the image
  std::uint64_t size = 0;   // the whole part, as the read-back should hold it
  std::string name;         // for "mais que os N bytes do 82S129"
};

// readBack is the image read from the device; part, when given, narrows the
// comparison to the part's bits and checks that the rest of it is blank.
[[nodiscard]] int RunVerify(const TImageRequest& request, const TImageInput& readBack,
                            const std::optional<TPartCheck>& part);

[[nodiscard]] int RunDump(TTargetDevice target, const TImageInput& input);

// inputs empty means standard input.
[[nodiscard]] int RunInfo(const std::vector<TImageInput>& inputs);

// The parts with a name containing text, one a line; all for an empty text.
[[nodiscard]] int RunDevices(const std::string& text);

struct TConvertRequest {
  TImageInput input;
  TOutputFormat format = TOutputFormat::ofBin;
  std::optional<std::uint64_t> size; // padded to it with fill
  std::string sizeName = "de --size";
  std::string output; // "-" for standard output
};

[[nodiscard]] int RunConvert(const TConvertRequest& request);

// Prints "prombin-cli: message" on standard error.
void Complain(const std::string& message);

// An input read whole, or a complaint and false.
[[nodiscard]] bool ReadInput(const std::string& name, TBinImage& bytes);

// The image an input holds, from its first address (start); false after the complaint.
[[nodiscard]] bool ReadImageInput(const TImageInput& input, TBinImage& image,
                                  std::uint32_t& start, formats::TFormat& format);

// The image of request's values, padded to its size; on any fault the
// complaints are made and the exit code is returned instead.
[[nodiscard]] int MakeImage(const TImageRequest& request, TBinImage& image);

} // namespace prombin::cli

// logic and equations (cli/logic.cpp).
namespace prombin::cli {

struct TLogicRequest {
  std::string input;                           // a description or a PLA; "-" for standard input
  const catalogue::TDevice* device = nullptr;  // --device; wins over the text's CHIP line
  std::optional<std::uint8_t> fill;            // --fill: the blank byte
  TBuildRequest build;                         // format, offset, output and --info, as build's
};

[[nodiscard]] int RunLogic(const TLogicRequest& request);

struct TEquationsRequest {
  TImageInput input;
  const catalogue::TDevice* device = nullptr;
  std::string names; // a description whose ADDRESS, DATA and FIELD lines name the lines; may be empty
  bool pla = false;  // -f pla
  bool cupl = false; // --style cupl
};

[[nodiscard]] int RunEquations(const TEquationsRequest& request);

// What build does with its image: the format, the offset check, the file that
// must not exist or standard output, and --info.
[[nodiscard]] int WriteImage(const TBuildRequest& request, TBinImage image);

} // namespace prombin::cli
