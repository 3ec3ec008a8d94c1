// prombin-cli on the field's own sources with a side file of names: an
// output that holds itself read back through ADDRESS and DATA, and equations
// of a description named as logic names it.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace prombin::test;

// X = S # X & !R: set, reset, hold. Lines S R X (A0..A2), X on D0, so by
// address X R S: 000 0, 001 1, 010 0, 011 1, 100 1, 101 1, 110 0, 111 1.
const char* const kLatch = "Name Latch;\nPIN 1 = S; PIN 2 = R;\nPIN 19 = X;\nX = S # X & !R;\n";

TEST_F(CliTest, AnOutputThatHoldsItselfReadsBackThroughTheNames) {
  WriteAll(Path("latch.pld"), kLatch);
  WriteAll(Path("latch.names"), "ADDRESS S R X\nDATA X\n");
  const TRun alone = Run({"logic", "latch.pld", "--fill", "00", "-o", "-"});
  EXPECT_EQ(alone.code, 1);
  EXPECT_NE(alone.err.find("latch.pld:4:9: as equações se usam em laço: X → X (uma saída que volta "
                           "à entrada: ponha X em ADDRESS e em DATA)\n"),
            std::string::npos)
      << alone.err;
  const TRun named = Run({"logic", "latch.pld", "--names", "latch.names", "--fill", "00", "-o", "-"});
  ASSERT_EQ(named.code, 0) << named.err;
  EXPECT_EQ(Hex(named.out), "00 01 00 01 01 01 00 01");
  // The same names for the dump's equations, and for the source's.
  WriteAll(Path("latch.bin"), named.out);
  for (const char* input : {"latch.bin", "latch.pld"}) {
    SCOPED_TRACE(input);
    const TRun equations = Run({"equations", input, "--names", "latch.names"});
    ASSERT_EQ(equations.code, 0) << equations.err;
    EXPECT_NE(equations.out.find("ADDRESS S R X\nDATA X D1"), std::string::npos) << equations.out;
    const TRun back = Run({"logic", "-", "--fill", "00", "-o", "-"}, equations.out);
    ASSERT_EQ(back.code, 0) << back.err << equations.out;
    EXPECT_EQ(Hex(back.out.substr(0, 8)), "00 01 00 01 01 01 00 01");
  }
}

// A description's equations under --names read its lines by those names, as
// logic does: with A and B swapped, D0 = A is still D0 = A.
TEST_F(CliTest, EquationsOfADescriptionNameItsLinesAsLogicDoes) {
  WriteAll(Path("d.eqn"), "ADDRESS A B\nD0 = A\n");
  WriteAll(Path("swap.names"), "ADDRESS B A\n");
  const TRun equations = Run({"equations", "d.eqn", "--names", "swap.names"});
  ASSERT_EQ(equations.code, 0) << equations.err;
  EXPECT_NE(equations.out.find("\nD0 = A ; mínimo\n"), std::string::npos) << equations.out;
}

// $INCLUDE names a file relative to the file that includes it, wherever
// prombin-cli runs; a fault in it names that file. From standard input there
// is no folder to find it in.
TEST_F(CliTest, IncludedFilesAreFoundFromTheFileThatIncludesThem) {
  std::filesystem::create_directories(Path("src/lib"));
  WriteAll(Path("src/main.pld"), "Name T;\nPIN 1 = A; PIN 2 = B;\n$INCLUDE lib/outs.h\nX = A & B;\n");
  WriteAll(Path("src/lib/outs.h"), "PIN 19 = X; PIN 18 = Y;\n$include more.h\n");
  WriteAll(Path("src/lib/more.h"), "Y = A # B;\n");
  // Y = A # B on D0, X = A & B on D1, lines A B.
  const TRun run = Run({"logic", Path("src/main.pld").string(), "--fill", "00", "-o", "-"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Hex(run.out), "00 01 01 03");
  WriteAll(Path("src/lib/more.h"), "\nY = A # Q;\n");
  const TRun faulty = Run({"logic", "src/main.pld", "--fill", "00", "-o", "-"});
  EXPECT_EQ(faulty.code, 1);
  EXPECT_NE(faulty.err.find("src/lib/more.h:2:9: nome desconhecido: Q\n"), std::string::npos)
      << faulty.err;
  const TRun piped = RunPiped({"logic", "-", "--fill", "00", "-o", "-"},
                              ReadAll(Path("src/main.pld")));
  EXPECT_EQ(piped.code, 1);
  EXPECT_NE(piped.err.find("-:3:1: $INCLUDE lib/outs.h: o texto não tem nome de arquivo"),
            std::string::npos)
      << piped.err;
}

} // namespace
