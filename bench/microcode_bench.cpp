// A microcode of 16 opcodes × 8 steps × 4 flag values (24 signals, three
// 8-bit chips, a fetch of two steps, a conditional step in every fourth
// instruction) read and built into its chip images; and the listing; and a
// builder-style microcode of 19 address lines (templates, named values, erased
// defaults) read and built.
//   build/dev/bench/microcode_bench
// --write-description FILE writes the description, for timing prombin-cli
// logic end to end (hyperfine).

#include "logic/logic.h"
#include "logic/microcode.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using namespace prombin::logic;

namespace {

std::string Description() {
  std::mt19937 rng(16);
  std::string text =
      "ADDRESS S0 S1 S2 I0 I1 I2 I3 C Z\n"
      "MICROCODE {\n"
      "  SIGNALS HLT /MI /RI /RO /IO /II /AI /AO\n"
      "  SIGNALS /BI /BO SU ALU[3]=7 /OI /XI\n"
      "  SIGNALS /XO /YI /YO CE /CO J FI SR\n"
      "  OPCODE [I3..I0]\n  STEP [S2..S0]\n  FLAGS C Z\n"
      "  FETCH CO MI, RO II CE\n";
  const char* signals[] = {"MI", "RI", "RO", "IO", "AI", "AO", "BI", "BO", "SU", "OI",
                           "XI", "XO", "YI", "YO", "CE", "J", "FI"};
  for (int op = 0; op < 16; ++op) {
    text += "  I" + std::to_string(op) + " " + "0123456789ABCDEF"[op] + ":";
    for (int step = 0; step < 6; ++step) {
      std::string chosen;
      for (int k = 0; k < 3; ++k) {
        const std::string name = signals[rng() % std::size(signals)];
        if (chosen.find(" " + name + " ") == std::string::npos) chosen += " " + name + " ";
      }
      chosen += "ALU=" + std::to_string(rng() % 7);
      text += step ? "," : "";
      if (step == 3 && op % 4 == 0) {
        text += " IF C * /Z THEN IO J ELSE IF Z THEN" + chosen + " ELSE CE";
      } else {
        text += chosen;
      }
    }
    text += "\n";
  }
  return text + "  UNUSED STEPS SR\n}\n";
}

void BM_Microcode16Opcodes8Steps4Flags(benchmark::State& state) {
  const std::string text = Description();
  for (auto _ : state) {
    const TReadResult read = ReadDescription(text, std::nullopt, {});
    if (!read.ok || !read.microcode) {
      state.SkipWithError(read.fault.message.c_str());
      break;
    }
    TMicroImages images = BuildMicrocodeImages(*read.microcode, 0xFF);
    benchmark::DoNotOptimize(images.images.data());
  }
}
BENCHMARK(BM_Microcode16Opcodes8Steps4Flags)->Unit(benchmark::kMicrosecond);

void BM_MicrocodeListing(benchmark::State& state) {
  const TReadResult read = ReadDescription(Description(), std::nullopt, {});
  if (!read.microcode) state.SkipWithError(read.fault.message.c_str());
  for (auto _ : state) {
    std::string listing = WriteMicrocodeListing(*read.microcode);
    benchmark::DoNotOptimize(listing.data());
  }
}
BENCHMARK(BM_MicrocodeListing)->Unit(benchmark::kMicrosecond);

// 256 opcodes × 16 steps × 4 flag values (19 address lines with the slice's
// two and three outside; 22 signals in three slices, one 512 KiB image),
// written as builders do: register fields in the opcodes, named ALU values,
// unused opcodes as NOP, erased steps and lines.
std::string Templates() {
  return "ADDRESS S0 S1 S2 S3 I0 I1 I2 I3 I4 I5 I6 I7 C Z B0 B1 X0 X1 X2\n"
         "MICROCODE {\n"
         "  SIGNALS HLT /MI /RI /RO /IO /II /AI /AO SRC[3] DST[3]\n"
         "  SIGNALS ALU[3] = {PASS, ADD, SUB, AND, OR, XOR, INC, DEC} CE /CO J FI SR\n"
         "  OPCODE [I7..I0]\n  STEP [S3..S0]\n  FLAGS C Z\n  SLICE B1 B0\n"
         "  FETCH CO MI, RO II CE\n"
         "  NOP 00:\n"
         "  MOV 01 RA[3] RB[3]: SRC=RA DST=RB, SRC=RB DST=RA, AO\n"
         "  ALU 10 OP[3] RA[3]: SRC=RA ALU=OP FI, IF C THEN AI ELSE IF Z THEN AO ELSE SR\n"
         "  LD 'b'110XXXXX: IO MI, RO AI, CE\n"
         "  JMP E0..EF, F0, F8: IO J\n"
         "  JC F1..F7: IF C THEN IO J ELSE CE\n"
         "  HLT FF: HLT\n"
         "  UNUSED OPCODES AS NOP\n  UNUSED STEPS ERASED\n  UNUSED LINES ERASED\n"
         "}\n";
}

void BM_MicrocodeTemplates256Opcodes16Steps(benchmark::State& state) {
  const std::string text = Templates();
  for (auto _ : state) {
    const TReadResult read = ReadDescription(text, std::nullopt, {});
    if (!read.ok || !read.microcode) {
      state.SkipWithError(read.fault.message.c_str());
      break;
    }
    TMicroImages images = BuildMicrocodeImages(*read.microcode, 0xFF);
    benchmark::DoNotOptimize(images.images.data());
  }
}
BENCHMARK(BM_MicrocodeTemplates256Opcodes16Steps)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write-description") == 0) {
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) return 1;
    const std::string text = Description();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
