#pragma once

// The commands of prombin-cli; each returns the process's exit code.

#include "core/binimage.h"
#include "core/entry.h"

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

// readBack is the raw image read from the device.
[[nodiscard]] int RunVerify(const TImageRequest& request, const std::string& readBack);

// file is "-" for standard input.
[[nodiscard]] int RunDump(TTargetDevice target, const std::string& file);

// files empty means standard input.
[[nodiscard]] int RunInfo(const std::vector<std::string>& files);

// Prints "prombin-cli: message" on standard error.
void Complain(const std::string& message);

// An input read whole, or a complaint and false.
[[nodiscard]] bool ReadInput(const std::string& name, TBinImage& bytes);

// The image of request's values, padded to its size; on any fault the
// complaints are made and the exit code is returned instead.
[[nodiscard]] int MakeImage(const TImageRequest& request, TBinImage& image);

} // namespace prombin::cli
