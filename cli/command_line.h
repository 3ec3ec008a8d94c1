#pragma once

// What the commands' options share. main.cpp builds the app and calls each
// command's Add function, in its family's file (cli/*_commands.cpp), which
// binds the command's options, checks them into a request and runs it. A new
// command is an Add function (in a new file for a new family) and a line in
// main.cpp's AddCommands.

#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace prombin::cli {

// The subcommands of the app, each with what runs it once it was parsed.
class TCommandSet {
public:
  explicit TCommandSet(CLI::App& app) : app_(app) {}

  // A subcommand in the help's Comandos group, with its own -h; run gives the
  // exit code. The options it binds must live as long as run does.
  CLI::App* Add(const std::string& name, const std::string& description,
                std::function<int()> run);

  // The exit code of the subcommand given; none when none was.
  [[nodiscard]] std::optional<int> RunParsed() const;

private:
  CLI::App& app_;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands_;
};

// Every command, in the order the help lists them.
void AddBuildCommand(TCommandSet& commands);     // value_commands.cpp
void AddVerifyCommand(TCommandSet& commands);    // value_commands.cpp
void AddDumpCommand(TCommandSet& commands);      // file_commands.cpp
void AddInfoCommand(TCommandSet& commands);      // file_commands.cpp
void AddConvertCommand(TCommandSet& commands);   // file_commands.cpp
void AddDevicesCommand(TCommandSet& commands);   // device_commands.cpp
void AddSplitCommand(TCommandSet& commands);     // pair_commands.cpp
void AddMergeCommand(TCommandSet& commands);     // pair_commands.cpp
void AddLogicCommand(TCommandSet& commands);     // logic_commands.cpp
void AddEquationsCommand(TCommandSet& commands); // logic_commands.cpp
void AddSimulateCommand(TCommandSet& commands);  // simulate_command.cpp
void AddJedCommand(TCommandSet& commands);       // jed_command.cpp

// Help texts more than one command prints.
extern const char* const kExitCodes;
extern const char* const kInputFormats;

// Complains with the hint to --help; the usage exit code.
int UsageFailure(const std::string& message);

// What the options of --device, --size and --fill hold before they are checked.
struct TImageTexts {
  std::string target = "8";
  std::string mode = "replicate";
  std::string size;
  std::string fill;
  std::string device;
};

// What -f and --offset of an image written hold before they are checked.
struct TBuildTexts {
  std::string format = "bin";
  std::string offset;
};

// Each check below returns an empty text when its option makes sense,
// otherwise the usage error.

[[nodiscard]] bool TargetFromText(const std::string& text, TTargetDevice& target);
// An address in decimal or, after 0x, in hex; at most 0xFFFFFFFF.
[[nodiscard]] std::optional<std::uint32_t> AddressFromText(std::string_view text);
// The part --device names (none is found: the nearest names in the error).
[[nodiscard]] std::string DeviceFrom(const std::string& text, const catalogue::TDevice*& device);
// --fill's two hex digits.
[[nodiscard]] std::string FillFrom(const std::string& text, std::optional<std::uint8_t>& fill);
// --size, --fill and --device together. fillAlone: --fill without --size
// fills gaps (convert, split, merge).
[[nodiscard]] std::string SizeAndFill(const TImageTexts& texts, bool fillAlone,
                                      std::optional<std::uint64_t>& size,
                                      std::optional<std::uint8_t>& fill, std::string& sizeName,
                                      const catalogue::TDevice*& device);
// --from: none for an empty text (by content).
[[nodiscard]] std::string FormatFrom(const std::string& text,
                                     std::optional<formats::TFormat>& format);
[[nodiscard]] std::string OutputFormatFrom(const std::string& text, TOutputFormat& format);
// -f and --offset into request.
[[nodiscard]] std::string BuildRequestFrom(const TBuildTexts& texts, TBuildRequest& request);

// --device, --size and --fill; device is --device's description.
void AddSizeOptions(CLI::App* command, TImageTexts& texts, const char* device);
void AddFrom(CLI::App* command, std::string& from, const char* what = "da entrada");
// -f, --offset, -o and --info of a command that writes an image as build does.
void AddOutputOptions(CLI::App* command, TBuildTexts& texts, TBuildRequest& request);

} // namespace prombin::cli
