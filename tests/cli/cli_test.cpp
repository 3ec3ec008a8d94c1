#include "core/binimage.h"
#include "core/entry.h"
#include "tests/cli/clitest.h"

#include <prombin_version.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

using namespace prombin::test;

struct BuildCase {
  const char* name;
  std::vector<std::string> options;
  std::string input;
  const char* bytes;
};

TEST_F(CliTest, BuildTakesValuesAsTheWindowsAddDoes) {
  const BuildCase cases[] = {
      {"one value, target 8, replicate", {}, "1A2B3C4D\n", "11 AA 22 BB 33 CC 44 DD"},
      {"fill zero", {"-m", "zero"}, "1A2B3C4D\n", "01 0A 02 0B 03 0C 04 0D"},
      {"target 4 keeps the value", {"-t", "4"}, "1A2B3C4D\n", "1A 2B 3C 4D"},
      {"target 4 ignores the mode", {"-t", "4", "-m", "zero"}, "1A2B3C4D\n", "1A 2B 3C 4D"},
      {"lower case", {"--mode=replicate"}, "1a2b3c4d\n", "11 AA 22 BB 33 CC 44 DD"},
      {"an expanded item stands as it is",
       {"-m", "zero"},
       "1A2B3C4D\n0123456789abcdef\n",
       "01 0A 02 0B 03 0C 04 0D 01 23 45 67 89 AB CD EF"},
      {"comments, blanks, CRLF, byte order mark, no final newline",
       {"--target=4"},
       "\xEF\xBB\xBF# table\r\n\r\n  1A2B3C4D\t\r\n   # end\n\nffffffff",
       "1A 2B 3C 4D FF FF FF FF"},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"build", "-o", "-"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const TRun run = Run(args, c.input);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Hex(run.out), c.bytes);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(CliTest, BuildWritesANewFileQuietly) {
  const TRun run = Run({"build", "-o", "Arquivo_8bits.bin"}, "1A2B3C4D\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Hex(ReadAll(Path("Arquivo_8bits.bin"))), "11 AA 22 BB 33 CC 44 DD");
}

TEST_F(CliTest, InputsAreReadInOrderWithDashForStandardInput) {
  WriteAll(Path("a.txt"), "11111111\n");
  WriteAll(Path("b.txt"), "33333333");
  const TRun run = Run({"build", "-t", "4", "-o", "-", "a.txt", "-", "b.txt"}, "22222222\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Hex(run.out), "11 11 11 11 22 22 22 22 33 33 33 33");
}

// A name that starts with '/' is a path, on Windows too (the root of the current drive),
// never an option: a missing one is a missing input, not wrong usage.
TEST_F(CliTest, NamesStartingWithASlashArePaths) {
  const TRun run = Run({"build", "-o", "-", "/prombin-no-such-input.txt"}, "");
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find("/prombin-no-such-input.txt: não foi possível abrir"), std::string::npos)
      << run.err;
}

struct FaultCase {
  const char* target;
  const char* line;
  const char* message;
};

TEST_F(CliTest, EachFaultyLineSaysWhy) {
  const FaultCase cases[] = {
      {"8", "1A2B3C4G", "-:1: caractere inválido 'G' na coluna 8; só valem 0-9 e A-F"},
      {"8", "  0x1A2B3C4D", "-:1: caractere inválido 'x' na coluna 4; só valem 0-9 e A-F"},
      {"8", "1A2B 3C4D", "-:1: espaço em branco dentro do valor na coluna 5"},
      {"8", "1A2B3C4D # note", "-:1: espaço em branco dentro do valor na coluna 9"},
      {"8", "\xC3\xA9", "-:1: caractere inválido 0xC3 na coluna 1; só valem 0-9 e A-F"},
      {"8", "1A2B3C4", "-:1: valor com 7 dígitos; são esperados 8 (ou 16 já expandidos)"},
      {"8", "1A2B3C4D1", "-:1: valor com 9 dígitos; são esperados 8 (ou 16 já expandidos)"},
      {"4", "0123456789ABCDEF", "-:1: valor com 16 dígitos; com -t 4 são esperados 8"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.line);
    const TRun run = Run({"build", "-t", c.target, "-o", "-"}, std::string(c.line) + "\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              std::string(c.message) + "\nprombin-cli: 1 linha com erro; nada foi escrito\n");
  }
}

TEST_F(CliTest, FaultsAcrossInputsAreNumberedAndNoFileIsCreated) {
  WriteAll(Path("a.txt"), "# head\n1A2B3C4D\n\n1A2B3C4\n");
  WriteAll(Path("b.txt"), "FFFFFFFF\nZZ\n");
  for (const std::string output : {"out.bin", "-"}) {
    SCOPED_TRACE(output);
    const std::vector<std::string> args{"build", "-o", output, "a.txt", "-", "b.txt"};
    const std::string input = "12345678\n1234 5678\n";
    const TRun run = output == "-" ? RunPiped(args, input) : Run(args, input);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "a.txt:4: valor com 7 dígitos; são esperados 8 (ou 16 já expandidos)\n"
              "-:2: espaço em branco dentro do valor na coluna 5\n"
              "b.txt:2: caractere inválido 'Z' na coluna 1; só valem 0-9 e A-F\n"
              "prombin-cli: 3 linhas com erro; nada foi escrito\n");
    EXPECT_FALSE(fs::exists(Path("out.bin")));
  }
}

// Values are read in pieces of 256 KiB: a value across a piece's end and a
// line starting with a byte order mark right at a piece's start are taken as
// anywhere else, and lines are numbered through the whole input.
TEST_F(CliTest, ValuesAcrossReadPiecesAreTakenAsAnywhere) {
  constexpr std::size_t kPiece = 256 * 1024;
  const std::string head = "#" + std::string(kPiece - 9 * 29000 - 2, 'x') + "\n";
  std::string values = head;
  for (int i = 0; i < 29000; ++i) values += "1A2B3C4D\n";
  ASSERT_EQ(values.size(), kPiece);
  struct Row {
    const char* name;
    std::string tail; // after the first kPiece - 9 bytes
    int code;
    std::string err;
  };
  // values up to 9 bytes before the piece ends: lines 1 to 29000.
  values.resize(kPiece - 9);
  const std::string nine(9, '\n'); // lines 29001 to 29009, up to the piece's end
  const Row rows[] = {
      {"a value across the piece's end", "\n\n\n\n\n12345678\n", 0, ""},
      {"a byte order mark at the piece's start", nine + "\xEF\xBB\xBF" "1A2B3C4D\n", 1,
       "-:29010: caractere inválido 0xEF na coluna 1; só valem 0-9 e A-F\n"},
      {"a fault far on", nine + "1A2B3C4D\n" + std::string(30000, '\n') + "1A2B3C4G\n", 1,
       "-:59011: caractere inválido 'G' na coluna 8; só valem 0-9 e A-F\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TRun run = Run({"build", "-t", "4", "-o", "-"}, values + row.tail);
    EXPECT_EQ(run.code, row.code);
    if (row.code != 0) {
      EXPECT_EQ(run.err, row.err + "prombin-cli: 1 linha com erro; nada foi escrito\n");
      continue;
    }
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out.size(), 29000u * 4);
    EXPECT_EQ(Hex(run.out.substr(28998 * 4)), "1A 2B 3C 4D 12 34 56 78");
  }
}

TEST_F(CliTest, OnlyTheFirstTwentyFaultsAreListed) {
  std::string input;
  for (int i = 0; i < 25; ++i) input += "1A2B3C4D\nXX\n";
  const TRun run = Run({"build", "-o", "out.bin"}, input);
  EXPECT_EQ(run.code, 1);
  std::istringstream lines(run.err);
  std::vector<std::string> shown;
  for (std::string line; std::getline(lines, line);) shown.push_back(line);
  ASSERT_EQ(shown.size(), 22u) << run.err;
  EXPECT_EQ(shown[0].rfind("-:2: ", 0), 0u);
  EXPECT_EQ(shown[19].rfind("-:40: ", 0), 0u);
  EXPECT_EQ(shown[20], "prombin-cli: e mais 5 linhas com erro");
  EXPECT_EQ(shown[21], "prombin-cli: 25 linhas com erro; nada foi escrito");
  EXPECT_FALSE(fs::exists(Path("out.bin")));
}

TEST_F(CliTest, AnExistingOutputIsLeftUntouched) {
  WriteAll(Path("out.bin"), "keep");
  const TRun run = Run({"build", "-o", "out.bin"}, "1A2B3C4D\n");
  EXPECT_EQ(run.code, 3);
  EXPECT_EQ(run.err,
            "prombin-cli: out.bin: este arquivo já existe; escolha outro nome (ele não foi "
            "alterado)\n");
  EXPECT_EQ(ReadAll(Path("out.bin")), "keep");
}

TEST_F(CliTest, AnOutputThatCannotBeWrittenExitsWith4) {
  fs::create_directory(Path("folder"));
  for (const std::string output : {"missing/out.bin", "folder"}) {
    SCOPED_TRACE(output);
    const TRun run = Run({"build", "-o", output}, "1A2B3C4D\n");
    EXPECT_EQ(run.code, 4);
    EXPECT_EQ(run.err, "prombin-cli: " + output +
                           ": não foi possível gravar o arquivo; verifique se a pasta existe e "
                           "as permissões de escrita\n");
  }
  EXPECT_TRUE(fs::is_empty(Path("folder")));

  if (!fs::exists("/dev/full")) return; // not on Windows
  const TRun full = Run({"build", "-o", "-"}, "1A2B3C4D\n", "/dev/full");
  EXPECT_EQ(full.code, 4);
  EXPECT_EQ(full.err,
            "prombin-cli: não foi possível escrever na saída padrão: sem espaço no dispositivo\n");
}

#ifndef _WIN32
TEST_F(CliTest, ImageIsNotWrittenToATerminal) {
  const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(::grantpt(terminal), 0);
  ASSERT_EQ(::unlockpt(terminal), 0);
  const char* name = ::ptsname(terminal);
  ASSERT_NE(name, nullptr);
  // Held open so that what the program wrote stays readable after it ends.
  const int held = ::open(name, O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  const TRun run = Run({"build", "-o", "-"}, "1A2B3C4D\n", name);
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "prombin-cli: a saída padrão é um terminal; redirecione-a para um arquivo "
            "(> arquivo.bin) ou use -o ARQUIVO\n");

  // Nothing may have reached the terminal.
  ASSERT_EQ(::fcntl(terminal, F_SETFL, O_NONBLOCK), 0);
  char byte;
  EXPECT_EQ(::read(terminal, &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  ::close(held);
  ::close(terminal);
}

#endif

TEST_F(CliTest, AMissingInputIsOneLineAndWritesNothing) {
  WriteAll(Path("a.txt"), "1A2B3C4D\n");
  const TRun run = Run({"build", "-o", "out.bin", "a.txt", "nope.txt"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            "prombin-cli: nope.txt: não foi possível abrir: arquivo ou pasta não encontrado\n");
  EXPECT_FALSE(fs::exists(Path("out.bin")));

  fs::create_directory(Path("folder"));
  const TRun folder = Run({"build", "-o", "out.bin", "folder"});
  EXPECT_EQ(folder.code, 1);
  EXPECT_EQ(folder.err, "prombin-cli: folder: erro de leitura: é uma pasta\n");
  EXPECT_FALSE(fs::exists(Path("out.bin")));
}

TEST_F(CliTest, WrongUsageExitsWith2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bild"},
      {"build"},
      {"build", "-o"},
      {"build", "-t", "5", "-o", "-"},
      {"build", "-m", "copy", "-o", "-"},
      {"build", "--quiet", "-o", "-"},
      {"build", "-o", "a.bin", "-o", "b.bin"},
      {"dump"},
      {"dump", "-t", "2", "a.bin"},
      {"dump", "a.bin", "b.bin"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const TRun run = Run(args, "1A2B3C4D\n");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("prombin-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("prombin-cli --help"), std::string::npos) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(CliTest, HelpListsTheExitCodesAndVersionComesFromTheProject) {
  const TRun help = Run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Códigos de saída:"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("3  o arquivo de saída já existe"), std::string::npos) << help.out;

  const TRun buildHelp = Run({"build", "--help"});
  EXPECT_EQ(buildHelp.code, 0);
  EXPECT_NE(buildHelp.out.find("-o,--output ARQUIVO"), std::string::npos) << buildHelp.out;

  const TRun version = Run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("prombin-cli ") + PROMBIN_VERSION + "\n");
}

TEST_F(CliTest, DumpShowsOneItemPerLine) {
  WriteAll(Path("a.bin"),
           std::string("\x11\xAA\x22\xBB\x33\xCC\x44\xDD\x1A\x2B\x3C\x4D\x00\xFF\x01\x23", 16));
  const TRun eight = Run({"dump", "a.bin"});
  EXPECT_EQ(eight.code, 0);
  EXPECT_EQ(eight.out, "11AA22BB33CC44DD\n1A2B3C4D00FF0123\n");

  const TRun four = Run({"dump", "-t", "4", "-"}, ReadAll(Path("a.bin")));
  EXPECT_EQ(four.code, 0);
  EXPECT_EQ(four.out, "11AA22BB\n33CC44DD\n1A2B3C4D\n00FF0123\n");
}

TEST_F(CliTest, DumpRefusesASizeThatIsNoWholeNumberOfItems) {
  WriteAll(Path("odd.bin"), std::string(12, '\x55'));
  const TRun run = Run({"dump", "odd.bin"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "prombin-cli: odd.bin: o tamanho, 12 bytes, não é múltiplo de 8 (um item de -t 8)\n");

  WriteAll(Path("six.bin"), std::string(6, '\x55'));
  EXPECT_EQ(Run({"dump", "-t", "4", "six.bin"}).code, 1);
  EXPECT_EQ(Run({"dump", "-t", "4", "odd.bin"}).code, 0);
}

TEST_F(CliTest, DumpThenBuildGivesTheSameFile) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte * 7 % 256);
  WriteAll(Path("all.bin"), all);
  for (const std::string target : {"8", "4"}) {
    SCOPED_TRACE(target);
    const TRun dump = Run({"dump", "-t", target, "all.bin"});
    ASSERT_EQ(dump.code, 0);
    WriteAll(Path("items.txt"), dump.out);
    const std::string copy = "copy" + target + ".bin";
    ASSERT_EQ(Run({"build", "-t", target, "-o", copy, "items.txt"}).code, 0);
    EXPECT_EQ(ReadAll(Path(copy)), all);
  }
}

// Many lines, in every form a line may take; core's own functions give the
// expected image. A named file, a pipe, and -o FILE through core's writer.
TEST_F(CliTest, LargeInputGivesWhatCoreGives) {
  std::mt19937 rng(7);
  const char* const digits = "0123456789ABCDEFabcdef";
  const char* const blanks[] = {"", " ", "\t", "   "};
  std::string input;
  std::vector<std::pair<std::string, bool>> values; // digits, 16-digit item
  for (int i = 0; i < 150000; ++i) {
    if (rng() % 10 == 0) {
      input += rng() % 2 ? "# comment\n" : "\r\n";
      continue;
    }
    std::string value(rng() % 5 == 0 ? 16 : 8, '0');
    for (char& c : value) c = digits[rng() % 22];
    input += std::string(blanks[rng() % 4]) + value + blanks[rng() % 4] + "\n";
    values.emplace_back(value, value.size() == 16);
  }
  WriteAll(Path("values.txt"), input);

  for (const auto mode :
       {prombin::TConversionMode::cmReplicate, prombin::TConversionMode::cmFillZero}) {
    const std::string modeName =
        mode == prombin::TConversionMode::cmReplicate ? "replicate" : "zero";
    SCOPED_TRACE(modeName);
    prombin::TItemList items;
    for (const auto& [value, expanded] : values) {
      std::string upper = value;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      items.push_back(expanded ? upper : prombin::ExpandEntry(upper, mode));
    }
    const std::string expected = Bytes(prombin::BuildBinImage(items));

    const TRun named = Run({"build", "-m", modeName, "-o", "-", "values.txt"});
    EXPECT_EQ(named.code, 0) << named.err;
    EXPECT_TRUE(named.out == expected);

    const TRun piped = RunPiped({"build", "-m", modeName, "-o", "-"}, input);
    EXPECT_EQ(piped.code, 0) << piped.err;
    EXPECT_TRUE(piped.out == expected);

    const std::string file = modeName + ".bin";
    const TRun saved = Run({"build", "-m", modeName, "-o", file}, input);
    EXPECT_EQ(saved.code, 0) << saved.err;
    EXPECT_TRUE(ReadAll(Path(file)) == expected);
  }
}

} // namespace
