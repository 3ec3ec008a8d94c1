// prombin-cli logic of a description with a MICROCODE block: a word wider than
// the chip written as split writes chips (all or none), one image for chips a
// SLICE line picks, the listing, and the language page's example as it says.

#include "tests/cli/clitest.h"
#include "tests/logic/microcode/builders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace prombin::test;

// The logic tests' CPU (tests/logic/microcode_test.cpp): 20 signals, three chips.
const char* const kCpu =
    "ADDRESS S0 S1 S2 I0 I1 I2 I3 C Z X\n"
    "MICROCODE {\n"
    "  SIGNALS HLT /MI /RI /RO /IO /II /AI /AO\n"
    "  SIGNALS /BI SU ALU[3]=7 NC /OI CE /CO J FI SR\n"
    "  OPCODE [I3..I0]\n"
    "  STEP [S2..S0]\n"
    "  FLAGS C Z\n"
    "  FETCH CO MI, RO II CE\n"
    "  NOP 0:\n"
    "  LDA 1: IO MI, RO AI\n"
    "  ADD 2: IO MI, RO BI, ALU=0 AI FI\n"
    "  SUB 3: IO MI, RO BI, ALU=1 SU AI FI\n"
    "  STA 4: IO MI, AO RI\n"
    "  JMP 6: IO J\n"
    "  JC 7: IF C THEN IO J ELSE CE\n"
    "  JNZ 8: IF /Z THEN IO J\n"
    "  JCZ 9: ALU=5, IF C * Z THEN IO J ELSE IF C THEN HLT ELSE ALU=2\n"
    "  OUT E: AO OI, SR\n"
    "  HLT F: HLT\n"
    "  UNUSED STEPS SR\n"
    "  UNUSED OPCODES HLT\n"
    "}\n";

// A chip's image as make_images.py wrote it.
std::string Expected(const std::string& name) {
  const std::string hex = ReadAll(std::string(PROMBIN_MICROCODE_DATA) + "/" + name + ".hex");
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    if (hex[i] == '\n') {
      --i;
      continue;
    }
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

TEST_F(CliTest, LogicWritesEachChipOfAWideMicrocodeAsSplitDoes) {
  WriteAll(Path("cpu.txt"), kCpu);
  const TRun run = Run({"logic", "cpu.txt", "--fill", "FF", "-o", "cpu.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Hex(ReadAll(Path("cpu." + std::to_string(k) + ".bin"))),
              Hex(Expected("chips." + std::to_string(k))))
        << k;
  }
  EXPECT_EQ(run.out, "cpu.0.bin: chip 0: bits 0–7 da palavra (1024 bytes)\n"
                     "cpu.1.bin: chip 1: bits 8–15 da palavra (1024 bytes)\n"
                     "cpu.2.bin: chip 2: bits 16–23 da palavra (1024 bytes)\n");
}

TEST_F(CliTest, LogicWritesNoChipOfAMicrocodeWhenOneCannotBe) {
  WriteAll(Path("cpu.txt"), kCpu);
  WriteAll(Path("cpu.1.bin"), "old");
  const TRun taken = Run({"logic", "cpu.txt", "--fill", "FF", "-o", "cpu.bin"});
  EXPECT_EQ(taken.code, 3);
  EXPECT_NE(taken.err.find("nenhum dos 3 arquivos foi escrito"), std::string::npos) << taken.err;
  EXPECT_FALSE(std::filesystem::exists(Path("cpu.0.bin")));
  EXPECT_FALSE(std::filesystem::exists(Path("cpu.2.bin")));
  EXPECT_EQ(ReadAll(Path("cpu.1.bin")), "old");

  const TRun out = Run({"logic", "cpu.txt", "--fill", "FF", "-o", "-"});
  EXPECT_EQ(out.code, 2);
  EXPECT_NE(out.err.find("prombin-cli: o microcódigo ocupa 3 chips e a saída padrão leva um só; "
                         "dê -o NOME para gravar NOME.0, NOME.1, ...\n"),
            std::string::npos)
      << out.err;

  // No blank value known: the word's free bits are named, nothing written.
  const TRun open = Run({"logic", "cpu.txt", "-o", "new.bin"});
  EXPECT_EQ(open.code, 2);
  EXPECT_NE(open.err.find("os bits 6, 20–23 da palavra de controle não têm sinal"),
            std::string::npos)
      << open.err;
  EXPECT_FALSE(std::filesystem::exists(Path("new.0.bin")));
}

TEST_F(CliTest, LogicWritesOneImageForChipsASliceLinePicks) {
  std::string text = kCpu;
  text.replace(text.find("C Z X\n"), 6, "C Z B0 B1\n");
  text.replace(text.find("  FLAGS C Z\n"), 12, "  FLAGS C Z\n  SLICE B1 B0\n");
  WriteAll(Path("cpu.txt"), text);
  const TRun run = Run({"logic", "cpu.txt", "--fill", "00", "-o", "cpu.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Hex(ReadAll(Path("cpu.bin"))), Hex(Expected("slice.0")));
}

TEST_F(CliTest, LogicFaultsOfAMicrocodeNameTheirPlace) {
  std::string text = kCpu;
  text.replace(text.find("RO AI"), 5, "RO AX");
  WriteAll(Path("cpu.txt"), text);
  const TRun run = Run({"logic", "cpu.txt", "--fill", "FF", "-o", "cpu.bin"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "cpu.txt:2:1: nota: o microcódigo não lê X: cada palavra se "
                     "repete em todos os seus valores\n"
                     "cpu.txt:10:20: sinal desconhecido: AX\n");
  EXPECT_FALSE(std::filesystem::exists(Path("cpu.0.bin")));
}

// The language page's example reads as it says: its listing holds the lines it shows.
TEST_F(CliTest, LogicListsTheReadmesMicrocode) {
  const std::string readme = ReadAll(PROMBIN_LANGUAGE_DOC);
  const std::size_t start = readme.find("; the control ROMs of a small 8-bit CPU");
  ASSERT_NE(start, std::string::npos);
  WriteAll(Path("cpu.txt"), readme.substr(start, readme.find("```", start) - start));
  const std::size_t shown = readme.find("; 16 sinais em 16 bits");
  ASSERT_NE(shown, std::string::npos);
  const std::string excerpt = readme.substr(shown, readme.find("```", shown) - shown);

  const TRun run = Run({"logic", "cpu.txt", "--listing", "-o", "-"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), excerpt.substr(0, excerpt.find('\n') + 1));
  for (std::size_t at = excerpt.find("\n7 JC"); at != std::string::npos;
       at = excerpt.find("\n7 JC", at + 1)) {
    const std::string line = excerpt.substr(at, excerpt.find('\n', at + 1) - at + 1);
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
  const TRun image = Run({"logic", "cpu.txt", "-o", "cpu.bin"});
  ASSERT_EQ(image.code, 0) << image.err;
  EXPECT_EQ(ReadAll(Path("cpu.bin")).size(), 2048u);

  WriteAll(Path("plain.txt"), "ADDRESS A0\nD0 = A0\n");
  const TRun plain = Run({"logic", "plain.txt", "--listing", "-o", "-"});
  EXPECT_EQ(plain.code, 2);
  EXPECT_EQ(plain.err,
            "prombin-cli: plain.txt: --listing lista um bloco MICROCODE, e a descrição não tem um\n");
}

// A sequencer's two chips and its mapping PROM: NAME.0, NAME.1 and NAME.map,
// all or none; --word puts each address's whole word in one file, --concat
// every chip one after the other.
TEST_F(CliTest, LogicWritesASequencersChipsAndMapTogetherOrInOneFile) {
  WriteAll(Path("useq.txt"), kSequencedCpu);
  const TRun run = Run({"logic", "useq.txt", "--fill", "FF", "-o", "useq.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Hex(ReadAll(Path("useq.0.bin"))), Hex(Expected("useq.0")));
  EXPECT_EQ(Hex(ReadAll(Path("useq.1.bin"))), Hex(Expected("useq.1")));
  EXPECT_EQ(Hex(ReadAll(Path("useq.map.bin"))), Hex(Expected("useq.map")));
  EXPECT_EQ(run.out, "useq.0.bin: chip 0: bits 0–7 da palavra (32 bytes)\n"
                     "useq.1.bin: chip 1: bits 8–15 da palavra (32 bytes)\n"
                     "useq.map.bin: mapa 0: bits 0–3 do endereço (16 bytes)\n");

  WriteAll(Path("taken.map.bin"), "old");
  const TRun taken = Run({"logic", "useq.txt", "--fill", "FF", "-o", "taken.bin"});
  EXPECT_EQ(taken.code, 3);
  EXPECT_FALSE(std::filesystem::exists(Path("taken.0.bin")));
  EXPECT_EQ(ReadAll(Path("taken.map.bin")), "old");

  const TRun word = Run({"logic", "useq.txt", "--fill", "FF", "--word", "le", "-o", "word.bin"});
  ASSERT_EQ(word.code, 0) << word.err;
  EXPECT_EQ(Hex(ReadAll(Path("word.bin"))), Hex(Expected("useq.le")));
  EXPECT_EQ(Hex(ReadAll(Path("word.map.bin"))), Hex(Expected("useq.map")));
  const TRun big = Run({"logic", "useq.txt", "--fill", "FF", "--word", "be", "-o", "big.bin"});
  ASSERT_EQ(big.code, 0) << big.err;
  std::string swapped = Expected("useq.le");
  for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
  EXPECT_EQ(Hex(ReadAll(Path("big.bin"))), Hex(swapped));

  const TRun all = Run({"logic", "useq.txt", "--fill", "FF", "--concat", "-o", "all.bin"});
  ASSERT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(Hex(ReadAll(Path("all.bin"))),
            Hex(Expected("useq.0") + Expected("useq.1") + Expected("useq.map")));
  EXPECT_EQ(all.out, "all.bin: os chips em seguida (80 bytes):\n"
                     "  0x0000: chip 0: bits 0–7 da palavra\n"
                     "  0x0020: chip 1: bits 8–15 da palavra\n"
                     "  0x0040: mapa 0: bits 0–3 do endereço\n");

  const TRun out = Run({"logic", "useq.txt", "--fill", "FF", "-o", "-"});
  EXPECT_EQ(out.code, 2);
  EXPECT_NE(out.err.find("o microcódigo ocupa 3 chips e a saída padrão leva um só; dê -o NOME para "
                         "gravar NOME.0, NOME.1, ... e NOME.map (ou --concat)"),
            std::string::npos)
      << out.err;
  // With a SLICE line the chips burn one image, B = 0 the high byte here, and the map beside it.
  std::string sliced = kSequencedCpu;
  sliced.replace(sliced.find("U3 Z\n"), 5, "U3 Z B\n");
  sliced.replace(sliced.find("  FLAGS Z\n"), 10, "  FLAGS Z\n  SLICE B HIGH FIRST\n");
  WriteAll(Path("sliced.txt"), sliced);
  const TRun one = Run({"logic", "sliced.txt", "--fill", "FF", "-o", "sliced.bin"});
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(Hex(ReadAll(Path("sliced.bin"))), Hex(Expected("useq.1") + Expected("useq.0")));
  EXPECT_EQ(Hex(ReadAll(Path("sliced.map.bin"))), Hex(Expected("useq.map")));
  EXPECT_EQ(one.out, "sliced.bin: os chips: bits 0–15 da palavra, a fatia pelas linhas de SLICE "
                     "(64 bytes)\nsliced.map.bin: mapa 0: bits 0–3 do endereço (16 bytes)\n");

  const TRun bad = Run({"logic", "useq.txt", "--word", "middle", "-o", "x.bin"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
}

// A 28C16 written in its low 1 KiB only: FF above, as make_builders.py has it.
TEST_F(CliTest, LogicKeepsTheLinesOutsideTheMicrocodeErased) {
  WriteAll(Path("regs.txt"), std::string("CHIP 28C16\n") + kRegsCpu);
  const TRun run = Run({"logic", "regs.txt", "-o", "regs.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Hex(ReadAll(Path("regs.bin"))), Hex(Expected("regs")));
}

// docs/microcode.md runs as written: each CPU it shows is the file its first
// line names, its commands succeed, and the listing holds the lines the page shows.
TEST_F(CliTest, LogicRunsTheMicrocodePagesExamples) {
  const std::string page = ReadAll(PROMBIN_MICROCODE_DOC);
  std::vector<std::pair<std::string, std::string>> blocks; // kind, body
  for (std::size_t at = page.find("```"); at != std::string::npos;) {
    const std::size_t line = page.find('\n', at);
    const std::size_t end = page.find("```", line);
    ASSERT_NE(end, std::string::npos);
    blocks.emplace_back(page.substr(at + 3, line - at - 3), page.substr(line + 1, end - line - 1));
    at = page.find("```", end + 3);
  }
  std::size_t commands = 0, shown = 0;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const auto& [kind, body] = blocks[b];
    if (kind.empty() && body.rfind("; docs/", 0) == 0) {
      EXPECT_EQ(ReadAll(std::string(PROMBIN_SOURCE_DIR) + "/" + body.substr(2, body.find(':') - 2)),
                body);
    } else if (kind == "sh") {
      std::istringstream lines(body);
      std::string command, listing;
      while (std::getline(lines, command)) {
        ASSERT_EQ(command.rfind("prombin-cli ", 0), 0u) << command;
        std::istringstream words(command.substr(12));
        std::vector<std::string> args;
        // The page's commands run from the repository's folder.
        for (std::string word; words >> word;) {
          args.push_back(word.rfind("docs/", 0) == 0 ? std::string(PROMBIN_SOURCE_DIR) + "/" + word
                                                     : word);
        }
        const TRun run = Run(args);
        EXPECT_EQ(run.code, 0) << command << "\n" << run.err;
        if (command.find("--listing") != std::string::npos) listing = ReadAll(Path(args.back()));
        ++commands;
      }
      // The block after the commands shows lines of the listing.
      if (!listing.empty() && b + 1 < blocks.size() && blocks[b + 1].first.empty()) {
        std::istringstream excerpt(blocks[b + 1].second);
        for (std::string line; std::getline(excerpt, line);) {
          EXPECT_NE(listing.find(line + "\n"), std::string::npos) << line;
          ++shown;
        }
      }
    }
  }
  EXPECT_EQ(commands, 5u);
  EXPECT_EQ(shown, 13u);
  EXPECT_EQ(ReadAll(Path("regs.bin")).size(), 2048u);
  EXPECT_EQ(ReadAll(Path("useq-all.bin")).size(), 80u);
}

} // namespace
