#include "cli/parts.h"

#include "cli/sysio.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace prombin::cli {

std::optional<logic::TChipShape> PartShape(const catalogue::TDevice& device) {
  return logic::PartShape(device.part, catalogue::ImageBytes(device),
                          static_cast<int>(device.bits), catalogue::BlankByte(device));
}

std::optional<logic::TChipShape> LookUpPart(std::string_view part) {
  const catalogue::TDevice* device = catalogue::FindDevice(part).device;
  if (device == nullptr) return std::nullopt;
  return PartShape(*device);
}

logic::TIncludes IncludesOf(const std::string& input) {
  logic::TIncludes includes;
  if (input == "-") return includes;
  includes.file = std::filesystem::path(input).lexically_normal().generic_string();
  includes.read = [](const std::string& from, const std::string& name) {
    logic::TIncludedFile file;
    const std::filesystem::path path =
        (std::filesystem::path(from).parent_path() / std::filesystem::path(name)).lexically_normal();
    file.path = path.generic_string();
    if (file.path == "-") file.path = "./-"; // a file so named, not standard input
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
      file.error = std::filesystem::exists(path, error) ? "não é um arquivo comum" : "não existe";
      return file;
    }
    TInputFile in(file.path);
    std::vector<std::uint8_t> bytes;
    if (!in.IsOpen() || in.ReadAll(bytes, std::size_t{16} << 20) != TReadOutcome::roRead) {
      file.error = in.IsOpen() && in.Error() == 0 ? "grande demais" : "não se lê: " + ErrorText(in.Error());
      return file;
    }
    file.text.assign(bytes.begin(), bytes.end());
    file.ok = true;
    return file;
  };
  return includes;
}

} // namespace prombin::cli
