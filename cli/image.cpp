#include "cli/commands.h"

#include "cli/sysio.h"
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
bool ReadOpened(const std::string& name, TInputFile& file, std::string& bytes) {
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

// Appends the bytes of text's values to image while no line anywhere has been
// at fault; reports faulty lines and counts them in faults.
void TakeValues(const std::string& name, std::string_view text, const TImageRequest& request,
                TBinImage& image, std::size_t& faults) {
  const std::size_t start = image.size();
  // 8 digits and '\n' is the densest value; + 8 for a last line without '\n'.
  if (faults == 0) image.resize(start + text.size() / 9 * 8 + 8);
  std::uint8_t* out = image.data() + start;
  ForEachValueLine(text, request.target, [&](const TValueLine& parsed, std::size_t number) {
    if (parsed.kind == TLineKind::lkValue) {
      if (faults == 0) out += EncodeValue(parsed.value, request.target, request.mode, out);
    } else if (parsed.kind == TLineKind::lkFault) {
      if (++faults == 1) image = {};
      if (faults > kShownFaults) return;
      const std::string message = name + ":" + std::to_string(number) + ": " +
                                  DescribeFault(parsed, request.target) + "\n";
      std::fputs(message.c_str(), stderr);
    }
  });
  if (faults == 0) image.resize(static_cast<std::size_t>(out - image.data()));
}

int PadToSize(const TImageRequest& request, TBinImage& image) {
  if (!request.size) return ecWritten;
  if (image.size() > *request.size) {
    Complain("a imagem tem " + std::to_string(image.size()) + " bytes, mais que os " +
             std::to_string(*request.size) + " bytes de --size; nada foi escrito");
    return ecFaultyInput;
  }
  image.resize(*request.size, request.fill);
  return ecWritten;
}

} // namespace

bool ReadInput(const std::string& name, std::string& bytes) {
  TInputFile file(name);
  if (!file.IsOpen()) {
    Complain(name + ": não foi possível abrir: " + ErrorText(file.Error()));
    return false;
  }
  return ReadOpened(name, file, bytes);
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

  image.clear();
  image.reserve(textBytes / 9 * 8 + 8);
  PreferLargePages(image.data(), image.capacity());
  std::size_t faults = 0;
  std::string text; // one input at a time
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!ReadOpened(names[i], files[i], text)) return ecFaultyInput;
    TakeValues(names[i], text, request, image, faults);
  }
  if (faults != 0) {
    if (faults > kShownFaults) Complain("e mais " + LinesWithFaults(faults - kShownFaults));
    Complain(LinesWithFaults(faults) + "; nada foi escrito");
    return ecFaultyInput;
  }
  return PadToSize(request, image);
}

} // namespace prombin::cli
