#include "cli/commands.h"

#include "cli/dumptext.h"
#include "cli/linesplitter.h"
#include "cli/sysio.h"
#include "cli/valueline.h"
#include "core/binfile.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <unistd.h>

namespace prombin::cli {

namespace {

constexpr std::size_t kShownFaults = 20;
constexpr std::size_t kReadBlock = std::size_t{128} << 10;

std::string LinesWithFaults(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " linha com erro" : " linhas com erro");
}

// Every faulty line of every input is counted, the first few reported; the
// values are kept only while no fault has been seen.
class TBuildReader {
public:
  explicit TBuildReader(const TBuildRequest& request)
      : request_(request), toStdout_(request.output == "-") {}

  void Reserve(std::size_t inputBytes) {
    // The densest input is 8 digits and a '\n' per value: 9 bytes in, 8 out.
    if (toStdout_) {
      image_.reserve(inputBytes / 9 * 8 + 8);
    } else {
      items_.reserve(inputBytes / 9 + 1);
    }
  }

  void Line(const std::string& name, std::string_view line, std::size_t number) {
    const TValueLine parsed = ParseValueLine(line, request_.target);
    if (parsed.kind == TLineKind::lkValue) {
      if (faults_ != 0) return;
      if (toStdout_) {
        std::uint8_t bytes[8];
        const std::size_t count = EncodeValue(parsed.value, request_.target, request_.mode, bytes);
        image_.insert(image_.end(), bytes, bytes + count);
      } else {
        items_.push_back(ItemFor(parsed.value, request_.target, request_.mode));
      }
    } else if (parsed.kind == TLineKind::lkFault) {
      if (++faults_ <= kShownFaults) {
        const std::string message = name + ":" + std::to_string(number) + ": " +
                                    DescribeFault(parsed, request_.target) + "\n";
        std::fputs(message.c_str(), stderr);
      }
      if (faults_ == 1) {
        image_ = {};
        items_ = {};
      }
    }
  }

  std::size_t Faults() const { return faults_; }
  const TBinImage& Image() const { return image_; }
  const TItemList& Items() const { return items_; }

private:
  const TBuildRequest& request_;
  const bool toStdout_;
  std::size_t faults_ = 0;
  TBinImage image_;
  TItemList items_;
};

struct TSource {
  std::string name;
  TFileHandle file;
};

} // namespace

void Complain(const std::string& message) {
  std::fputs(("prombin-cli: " + message + "\n").c_str(), stderr);
}

int RunBuild(const TBuildRequest& request) {
  if (request.output == "-" && ::isatty(STDOUT_FILENO)) {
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
    TSource source{name, name == "-" ? TFileHandle::StandardInput() : TFileHandle::Open(name)};
    if (!source.file.IsOpen()) {
      Complain(name + ": não foi possível abrir: " + ErrorText(source.file.Error()));
      return ecFaultyInput;
    }
    inputBytes += source.file.RegularSize();
    sources.push_back(std::move(source));
  }

  TBuildReader reader(request);
  reader.Reserve(inputBytes);
  std::string block(kReadBlock, '\0');
  for (TSource& source : sources) {
    TLineSplitter splitter;
    const auto onLine = [&](std::string_view line, std::size_t number) {
      reader.Line(source.name, line, number);
    };
    for (;;) {
      const long got = source.file.Read(block.data(), block.size());
      if (got < 0) {
        Complain(source.name + ": erro de leitura: " + ErrorText(source.file.Error()));
        return ecFaultyInput;
      }
      if (got == 0) break;
      splitter.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)), onLine);
    }
    splitter.Finish(onLine);
    source.file.Close();
  }

  if (reader.Faults() != 0) {
    if (reader.Faults() > kShownFaults) {
      Complain("e mais " + LinesWithFaults(reader.Faults() - kShownFaults));
    }
    Complain(LinesWithFaults(reader.Faults()) + "; nada foi escrito");
    return ecFaultyInput;
  }

  if (request.output == "-") {
    const int error = WriteAll(STDOUT_FILENO, reader.Image().data(), reader.Image().size());
    if (error != 0) {
      Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
      return ecNotWritten;
    }
    return ecWritten;
  }

  TSaveOutcome outcome;
  try {
    outcome = SaveBinFile(request.output, reader.Items());
  } catch (const ConversionError& e) {
    // Every value was checked above; this would be a fault of ours, still not a crash.
    Complain(request.output + ": " + e.what() + "; nada foi escrito");
    return ecFaultyInput;
  }
  switch (outcome) {
  case TSaveOutcome::soSaved:
    return ecWritten;
  case TSaveOutcome::soExists:
    Complain(request.output + ": este arquivo já existe; escolha outro nome (ele não foi alterado)");
    return ecOutputExists;
  case TSaveOutcome::soNotSaved:
    break;
  }
  Complain(request.output + ": não foi possível gravar o arquivo; verifique se a pasta existe "
                            "e as permissões de escrita");
  return ecNotWritten;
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
    if (error != 0) {
      Complain("não foi possível escrever na saída padrão: " + ErrorText(error));
      return ecNotWritten;
    }
  }
  return ecWritten;
}

} // namespace prombin::cli
