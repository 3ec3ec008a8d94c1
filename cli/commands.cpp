#include "cli/commands.h"

#include "cli/sysio.h"
#include "core/binfile.h"
#include "lines/dumptext.h"
#include "lines/valueline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace prombin::cli {

using namespace prombin::lines;

namespace {

constexpr std::size_t kShownFaults = 20;
constexpr std::size_t kReadBlock = std::size_t{128} << 10;

std::string LinesWithFaults(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " linha com erro" : " linhas com erro");
}

void ReportFault(const std::string& name, std::size_t number, const TValueLine& line,
                 TTargetDevice target, std::size_t fault) {
  if (fault > kShownFaults) return;
  const std::string message =
      name + ":" + std::to_string(number) + ": " + DescribeFault(line, target) + "\n";
  std::fputs(message.c_str(), stderr);
}

// One INPUT. When the image goes to standard output a regular file is read
// twice, once to check every line and once to write, so the image is never
// held whole; anything else (a pipe, a terminal) keeps its bytes from the
// first reading instead.
struct TSource {
  TSource(std::string sourceName, TFileHandle sourceFile)
      : name(std::move(sourceName)), file(std::move(sourceFile)) {}

  std::string name;
  TFileHandle file;
  bool rereadable = false;
  std::size_t length = 0; // bytes found the first time
  std::size_t values = 0; // values found the first time
  TBinImage bytes;        // the image of a source that cannot be read again
};

// Feeds every line of a source, parsed, to onLine: the first time as it comes, the
// second time the same bytes again from where the first began. False on a
// read error.
template <typename OnLine>
bool ReadLines(TSource& source, TTargetDevice target, bool again, std::string& block,
               OnLine&& onLine) {
  TValueLineReader reader(target);
  std::size_t done = 0;
  for (;;) {
    long got = 0;
    if (again) {
      const std::size_t want = std::min(block.size(), source.length - done);
      if (want == 0) break;
      got = source.file.ReadAgain(block.data(), want, done);
    } else {
      got = source.file.Read(block.data(), block.size());
    }
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    reader.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)), onLine);
  }
  reader.Finish(onLine);
  if (!again) source.length = done;
  return true;
}

// Standard output in blocks; after the first failed write it only keeps the error.
class TBlockOutput {
public:
  // One value's bytes; all 8 are copied so that the copy has a fixed size.
  void PutValue(const std::uint8_t (&bytes)[8], std::size_t count) {
    if (used_ + 8 > sizeof block_) Flush();
    std::memcpy(block_ + used_, bytes, 8);
    used_ += count;
  }

  void Put(const std::uint8_t* data, std::size_t size) {
    if (used_ + size > sizeof block_) Flush();
    if (size > sizeof block_) {
      if (error_ == 0) error_ = WriteAll(STDOUT_FILENO, data, size);
      return;
    }
    std::copy(data, data + size, block_ + used_);
    used_ += size;
  }

  // 0 or the errno that stopped the writing.
  int Flush() {
    if (error_ == 0 && used_ != 0) error_ = WriteAll(STDOUT_FILENO, block_, used_);
    used_ = 0;
    return error_;
  }

  int Error() const { return error_; }

private:
  std::uint8_t block_[std::size_t{64} << 10];
  std::size_t used_ = 0;
  int error_ = 0;
};

int NotWrittenToStdout(int error) {
  Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
  return ecNotWritten;
}

int SaveFile(const std::string& path, const TBinImage& image) {
  const TSaveOutcome outcome = SaveBinImage(path, image);
  switch (outcome) {
  case TSaveOutcome::soSaved:
    return ecWritten;
  case TSaveOutcome::soExists:
    Complain(path + ": este arquivo já existe; escolha outro nome (ele não foi alterado)");
    return ecOutputExists;
  case TSaveOutcome::soNotSaved:
    break;
  }
  Complain(path + ": não foi possível gravar o arquivo; verifique se a pasta existe e as "
                  "permissões de escrita");
  return ecNotWritten;
}

} // namespace

void Complain(const std::string& message) {
  std::fputs(("prombin-cli: " + message + "\n").c_str(), stderr);
}

int RunBuild(const TBuildRequest& request) {
  const bool toStdout = request.output == "-";
  if (toStdout && ::isatty(STDOUT_FILENO)) {
    Complain("a saída padrão é um terminal; redirecione-a para um arquivo (> arquivo.bin) "
             "ou use -o ARQUIVO");
    return ecUsage;
  }

  // All inputs are opened first, so a mistyped name stops the run before any line is read.
  std::vector<TSource> sources;
  const std::vector<std::string> names =
      request.inputs.empty() ? std::vector<std::string>{"-"} : request.inputs;
  std::size_t inputBytes = 0;
  for (const std::string& name : names) {
    TSource source(name, name == "-" ? TFileHandle::StandardInput() : TFileHandle::Open(name));
    if (!source.file.IsOpen()) {
      Complain(name + ": não foi possível abrir: " + ErrorText(source.file.Error()));
      return ecFaultyInput;
    }
    source.rereadable = toStdout && source.file.CanReadAgain();
    inputBytes += source.file.RegularSize();
    sources.push_back(std::move(source));
  }

  // First reading: every line is checked, every fault counted and the first ones reported.
  // Values are kept only where they cannot be read again, and only while all is well.
  // A file gets the image itself rather than the item strings: a million of
  // those would cost eight times the image.
  TBinImage image;
  if (!toStdout) image.reserve(inputBytes / 9 * 8 + 8); // 8 digits and '\n' is the densest value
  std::size_t faults = 0;
  std::string block(kReadBlock, '\0');
  for (TSource& source : sources) {
    const bool keep = !toStdout || !source.rereadable;
    TBinImage& kept = toStdout ? source.bytes : image;
    const auto keepValue = [&](std::string_view value) {
      std::uint8_t bytes[8];
      const std::size_t count = EncodeValue(value, request.target, request.mode, bytes);
      kept.insert(kept.end(), bytes, bytes + count);
    };
    const auto fault = [&](const TValueLine& parsed, std::size_t number) {
      ReportFault(source.name, number, parsed, request.target, ++faults);
      if (faults == 1) {
        image = {};
        for (TSource& each : sources) each.bytes = {};
      }
    };
    // Runs once per line: the usual case is kept short.
    const auto onLine = [&](const TValueLine& parsed, std::size_t number) {
      if (parsed.kind == TLineKind::lkValue) {
        ++source.values;
        if (keep && faults == 0) keepValue(parsed.value);
      } else if (parsed.kind == TLineKind::lkFault) {
        fault(parsed, number);
      }
    };
    if (!ReadLines(source, request.target, false, block, onLine)) {
      Complain(source.name + ": erro de leitura: " + ErrorText(source.file.Error()));
      return ecFaultyInput;
    }
  }

  if (faults != 0) {
    if (faults > kShownFaults) Complain("e mais " + LinesWithFaults(faults - kShownFaults));
    Complain(LinesWithFaults(faults) + "; nada foi escrito");
    return ecFaultyInput;
  }
  if (!toStdout) return SaveFile(request.output, image);

  // Second reading: the bytes go out as the lines come.
  TBlockOutput out;
  for (TSource& source : sources) {
    if (!source.rereadable) {
      out.Put(source.bytes.data(), source.bytes.size());
      continue;
    }
    std::size_t values = 0;
    bool changed = false;
    const auto onLine = [&](const TValueLine& parsed, std::size_t) {
      if (parsed.kind == TLineKind::lkValue) {
        std::uint8_t bytes[8];
        out.PutValue(bytes, EncodeValue(parsed.value, request.target, request.mode, bytes));
        ++values;
      } else if (parsed.kind == TLineKind::lkFault) {
        changed = true;
      }
    };
    if (!ReadLines(source, request.target, true, block, onLine)) {
      Complain(source.name + ": erro de leitura: " + ErrorText(source.file.Error()) +
               "; a saída ficou incompleta");
      return ecFaultyInput;
    }
    if (changed || values != source.values) {
      Complain(source.name + ": o arquivo mudou durante a leitura; a saída ficou incompleta");
      return ecFaultyInput;
    }
    if (out.Error() != 0) return NotWrittenToStdout(out.Error());
  }
  if (out.Flush() != 0) return NotWrittenToStdout(out.Error());
  return ecWritten;
}

int RunDump(TTargetDevice target, const std::string& file) {
  TFileHandle handle = file == "-" ? TFileHandle::StandardInput() : TFileHandle::Open(file);
  if (!handle.IsOpen()) {
    Complain(file + ": não foi possível abrir: " + ErrorText(handle.Error()));
    return ecFaultyInput;
  }
  TBinImage image;
  image.reserve(handle.RegularSize());
  std::vector<std::uint8_t> block(kReadBlock);
  for (;;) {
    const long got = handle.Read(block.data(), block.size());
    if (got < 0) {
      Complain(file + ": erro de leitura: " + ErrorText(handle.Error()));
      return ecFaultyInput;
    }
    if (got == 0) break;
    image.insert(image.end(), block.begin(), block.begin() + got);
  }

  const std::size_t perItem = ItemBytes(target);
  if (image.size() % perItem != 0) {
    Complain(file + ": o tamanho, " + std::to_string(image.size()) +
             " bytes, não é múltiplo de " + std::to_string(perItem) + " (um item de -t " +
             (target == TTargetDevice::td8Bits ? "8" : "4") + ")");
    return ecFaultyInput;
  }

  // Text goes out in pieces so a large file needs no second copy of itself.
  constexpr std::size_t kPiece = std::size_t{32} << 10;
  std::string text;
  for (std::size_t at = 0; at < image.size(); at += kPiece) {
    text.clear();
    AppendDumpText(image.data() + at, std::min(kPiece, image.size() - at), target, text);
    const int error = WriteAll(STDOUT_FILENO, text.data(), text.size());
    if (error != 0) return NotWrittenToStdout(error);
  }
  return ecWritten;
}

} // namespace prombin::cli
