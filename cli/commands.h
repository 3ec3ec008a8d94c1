#pragma once

// The two commands of prombin-cli; each returns the process's exit code.

#include "core/binimage.h"
#include "core/entry.h"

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
};

struct TBuildRequest {
  TTargetDevice target = TTargetDevice::td8Bits;
  TConversionMode mode = TConversionMode::cmReplicate;
  std::string output;              // "-" for standard output
  std::vector<std::string> inputs; // "-" for standard input; none means standard input
};

[[nodiscard]] int RunBuild(const TBuildRequest& request);

// file is "-" for standard input.
[[nodiscard]] int RunDump(TTargetDevice target, const std::string& file);

// Prints "prombin-cli: message" on standard error.
void Complain(const std::string& message);

} // namespace prombin::cli
