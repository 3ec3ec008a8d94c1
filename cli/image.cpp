#include "cli/commands.h"

#include "cli/sysio.h"
#include "facts/imagefacts.h"
#include "lines/valueline.h"

#include <cstdio>
#include <string_view>

namespace prombin::cli {

using namespace prombin::lines;

namespace {

constexpr std::size_t kShownFaults = 20;

std::string LinesWithFaults(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " linha com erro" : " linhas com erro");
}

// Reads a file opened earlier; false after the complaint.
bool ReadOpened(const std::string& name, TInputFile& file, TBinImage& bytes) {
  switch (file.ReadAll(bytes, kInputLimit)) {
  case TReadOutcome::roRead:
    return true;
  case TReadOutcome::roFailed:
    Complain(name + ": erro de leitura: " + ErrorText(file.Error()));
    return false;
  case TReadOutcome::roTooBig:
    break;
  }
  Complain(name + ": passa de 256 MiB, o limite de cada entrada");
  return false;
}

// The image of the text that follows it in buffer, over that text; returns
// the image's new end. Faulty lines are reported and counted.
std::size_t TakeValues(const std::string& name, TBinImage& buffer, std::size_t imageEnd,
                       const TImageRequest& request, std::size_t& faults) {
  return EncodeValuesInPlace(
      buffer, imageEnd, request.target, request.mode,
      [&](const TValueLine& parsed, std::size_t number) {
        if (++faults > kShownFaults) return;
        const std::string message = name + ":" + std::to_string(number) + ": " +
                                    DescribeFault(parsed, request.target) + "\n";
        std::fputs(message.c_str(), stderr);
      });
}

int PadToSize(const TImageRequest& request, TBinImage& image) {
  if (!request.size) return ecWritten;
  if (image.size() > *request.size) {
    Complain("a imagem tem " + std::to_string(image.size()) + " bytes, mais que os " +
             std::to_string(*request.size) + " bytes " + request.sizeName +
             "; nada foi escrito");
    return ecFaultyInput;
  }
  image.resize(*request.size, request.fill);
  return ecWritten;
}

} // namespace

bool ReadInput(const std::string& name, TBinImage& bytes) {
  bytes.clear();
  TInputFile file(name);
  if (!file.IsOpen()) {
    Complain(name + ": não foi possível abrir: " + ErrorText(file.Error()));
    return false;
  }
  return ReadOpened(name, file, bytes);
}

bool ReadImageInput(const TImageInput& input, TBinImage& image, std::uint32_t& start,
                    formats::TFormat& format) {
  TBinImage bytes;
  if (!ReadInput(input.name, bytes)) return false;
  format = input.from ? *input.from : formats::DetectFormat(bytes);
  if (format == formats::TFormat::fmBin) {
    // The bytes are the image: no second copy of a large input.
    start = input.offset.value_or(0);
    if (start + std::uint64_t{bytes.size()} > formats::kLastAddress + 1) {
      Complain(input.name + ": " + std::to_string(bytes.size()) + " bytes a partir de " +
               Hex(start, 4) + " passam do endereço 0xFFFFFFFF");
      return false;
    }
    image = std::move(bytes);
    return true;
  }
  formats::TReadOptions options;
  options.offset = input.offset;
  options.fill = input.fill;
  options.limit = kInputLimit;
  options.prepare = &PreferLargePages;
  formats::TReadResult read = formats::ReadImage(bytes, format, options);
  if (!read.ok) {
    std::string where = input.name + (read.line != 0 ? ":" + std::to_string(read.line) : "");
    std::string hint;
    if (read.error.find("lacuna") != std::string::npos) {
      hint = " (--fill HH ou --device PEÇA dão esse valor)";
    }
    Complain(where + ": " + read.error + hint);
    return false;
  }
  image = std::move(read.image);
  start = read.start;
  return true;
}

int MakeImage(const TImageRequest& request, TBinImage& image) {
  const std::vector<std::string> names =
      request.inputs.empty() ? std::vector<std::string>{"-"} : request.inputs;
  // All inputs are opened first, so a mistyped name stops the run before any line is read.
  std::vector<TInputFile> files;
  files.reserve(names.size());
  std::size_t textBytes = 0;
  for (const std::string& name : names) {
    files.emplace_back(name);
    if (!files.back().IsOpen()) {
      Complain(name + ": não foi possível abrir: " + ErrorText(files.back().Error()));
      return ecFaultyInput;
    }
    textBytes += files.back().RegularSize();
  }

  // The image so far, then the text of the input being read.
  image.clear();
  image.reserve(textBytes + names.size());
  PreferLargePages(image.data(), image.capacity());
  std::size_t faults = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t imageEnd = image.size();
    if (!ReadOpened(names[i], files[i], image)) return ecFaultyInput;
    image.resize(TakeValues(names[i], image, imageEnd, request, faults));
    if (faults != 0) image.clear(); // only lines to check from here on
  }
  if (faults != 0) {
    if (faults > kShownFaults) Complain("e mais " + LinesWithFaults(faults - kShownFaults));
    Complain(LinesWithFaults(faults) + "; nada foi escrito");
    return ecFaultyInput;
  }
  return PadToSize(request, image);
}

} // namespace prombin::cli
