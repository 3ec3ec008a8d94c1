#include "cli/commands.h"

#include "cli/sysio.h"
#include "facts/imagefacts.h"
#include "lines/textbytes.h"
#include "lines/valueline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// Values are read in pieces this large, each encoded over itself before the
// next is read: the text needs no room of its own beyond one piece, so the
// memory touched is the image and one piece, not the whole input (less than
// half of it under -t 4 or with comments).
constexpr std::size_t kValuePiece = std::size_t{256} << 10;

// Appends the image of one input's values to image, reading it once, piece by
// piece. Faulty lines are reported, numbered through the whole input, and
// counted; from the first on, the image is dropped and the lines only checked.
bool TakeInput(const std::string& name, TInputFile& file, TBinImage& image,
               const TImageRequest& request, std::size_t& faults) {
  if (file.RegularSize() > kInputLimit) {
    Complain(name + ": passa de 256 MiB, o limite de cada entrada");
    return false;
  }
  std::size_t total = 0;
  std::size_t lines = 0;              // '\n's encoded so far
  std::size_t pending = image.size(); // image before it, text read and not yet encoded after it
  const auto onFault = [&](const TValueLine& parsed, std::size_t number) {
    if (++faults > kShownFaults) return;
    const std::string message = name + ":" + std::to_string(lines + number) + ": " +
                                DescribeFault(parsed, request.target) + "\n";
    std::fputs(message.c_str(), stderr);
  };
  for (;;) {
    const std::size_t fresh = image.size(); // where this piece's bytes start
    const long got = file.ReadPiece(image, kValuePiece);
    if (got < 0) {
      Complain(name + ": erro de leitura: " + ErrorText(file.Error()));
      return false;
    }
    // Values are read a piece at a time, so a UTF-16 file is not decoded here:
    // one complaint, not a fault on every line.
    if (total == 0 && image.size() - fresh >= 2 &&
        (std::memcmp(image.data() + fresh, "\xFF\xFE", 2) == 0 ||
         std::memcmp(image.data() + fresh, "\xFE\xFF", 2) == 0)) {
      Complain(name + ": é um texto UTF-16 (ou UTF-32); salve-o como UTF-8 ou ASCII");
      return false;
    }
    total += static_cast<std::size_t>(got);
    if (total > kInputLimit) {
      Complain(name + ": passa de 256 MiB, o limite de cada entrada");
      return false;
    }
    const bool atEnd = got == 0;
    const std::string_view text(reinterpret_cast<const char*>(image.data()) + pending,
                                image.size() - pending);
    // Up to the last '\n', which stays for the next piece: the next text then
    // starts with an empty line, never with a byte order mark that only the
    // input's first line may carry, and lines keep their numbers.
    // Only this piece's bytes are searched: a line longer than a piece is
    // never scanned again, so one endless line costs its length, not its square.
    const std::size_t found = text.substr(fresh - pending).rfind('\n');
    const std::size_t last =
        found == std::string_view::npos ? std::string_view::npos : fresh - pending + found;
    const std::size_t take = atEnd ? text.size() : last == std::string_view::npos ? 0 : last;
    if (take == 0 && !atEnd) continue; // no whole line yet
    const std::string rest(text.substr(take));
    image.resize(pending + take);
    // The '\n's taken, from the lines as they are read (counted apart, they
    // were a fifth of a build): one fewer than the lines, as the last one
    // ends at the '\n' kept, unless the text taken ends in its own '\n'.
    const bool endsInNewline = take != 0 && text[take - 1] == '\n';
    std::size_t count = 0;
    std::size_t end =
        EncodeValuesInPlace(image, pending, request.target, request.mode, onFault, &count);
    lines += endsInNewline || count == 0 ? count : count - 1;
    if (faults != 0) end = 0; // only lines to check from here on
    if (atEnd) {
      image.resize(end);
      return true;
    }
    image.resize(end);
    image.insert(image.end(), rest.begin(), rest.end());
    pending = end;
  }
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

bool ReadTextInput(const std::string& name, std::string& text) {
  TBinImage bytes;
  if (!ReadInput(name, bytes)) return false;
  TTextBytes read = TextFromBytes({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  if (!read.ok) {
    Complain(name + ": " + read.fault);
    return false;
  }
  text = std::move(read.text);
  return true;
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
    std::string hint;
    if (read.error.find("lacuna") != std::string::npos) {
      hint = " (--fill HH ou --device CHIP dão esse valor)";
    }
    ComplainAt(input.name, read.line, 0, read.error + hint);
    return false;
  }
  image = std::move(read.image);
  start = read.start;
  return true;
}

std::string EmptyImage(formats::TFormat format) {
  if (format == formats::TFormat::fmBin) return "tem 0 bytes, uma imagem que não serve a nenhum chip";
  return std::string("não tem nenhum registro de dados (") +
         (format == formats::TFormat::fmIntelHex ? "Intel HEX" : "S-record") +
         "), uma imagem de 0 bytes que não serve a nenhum chip";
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

  // The image so far, then the piece of the input being read.
  image.clear();
  image.reserve(textBytes + kValuePiece + names.size());
  PreferLargePages(image.data(), image.capacity());
  std::size_t faults = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!TakeInput(names[i], files[i], image, request, faults)) return ecFaultyInput;
  }
  if (faults != 0) {
    if (faults > kShownFaults) Complain("e mais " + LinesWithFaults(faults - kShownFaults));
    Complain(LinesWithFaults(faults) + "; nada foi escrito");
    return ecFaultyInput;
  }
  return PadToSize(request, image);
}

} // namespace prombin::cli
