#pragma once

// Each test runs prombin-cli in its own empty folder, with standard input from
// a file (or an empty one) and the two outputs caught in files.

#include "core/binimage.h"
#include "tests/cli/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The sanitizers' own mappings do not fit under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define PROMBIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROMBIN_SANITIZED 1
#endif
#endif

namespace prombin::test {

// Bytes as "11 AA 22", so a failure shows where two images part.
inline std::string Hex(const std::string& bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!text.empty()) text += ' ';
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
  }
  return text;
}

#ifdef _WIN32
inline constexpr const char* kNoOutput = " >NUL 2>&1";
#else
inline constexpr const char* kNoOutput = " >/dev/null 2>&1";
#endif

// srecord's srec_cat, the independent reader and writer of HEX and S-records.
inline bool HaveSrecCat() {
  return std::system((std::string("srec_cat -version") + kNoOutput).c_str()) == 0;
}

inline std::string Bytes(const TBinImage& image) { return {image.begin(), image.end()}; }

class CliTest : public testing::Test {
protected:
  void SetUp() override { dir_ = NewTempFolder("prombin-cli-test-"); }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

  // stdoutPath replaces the caught standard output, e.g. with /dev/full.
  TRun Run(const std::vector<std::string>& args, const std::optional<std::string>& input = {},
           const std::filesystem::path& stdoutPath = {}) {
    return RunProgram(PROMBIN_CLI_PATH, args, {dir_, input, false, stdoutPath, {}});
  }

  // Standard input through a pipe.
  TRun RunPiped(const std::vector<std::string>& args, const std::string& input) {
    return RunProgram(PROMBIN_CLI_PATH, args, {dir_, input, true, {}, {}});
  }

  std::filesystem::path dir_;
};

} // namespace prombin::test
