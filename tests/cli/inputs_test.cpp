// Inputs a new user meets first: an empty one, which no chip can be burnt
// from, and a text saved as UTF-16 (or no text at all).

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace prombin::test;

// text (ASCII and Latin-1 only) as UTF-16 with its byte order mark.
std::string Utf16(const std::string& text, bool bigEndian) {
  // The mark is U+FEFF in the chosen byte order, and a reader tells the two orders apart by it.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : text) {
    // Latin-1 codes equal the first 256 of Unicode, so the high byte is 0: 'A' becomes 00 41 or 41
    // 00. The braces append exactly two chars, zero included, where a C string would stop at the
    // zero.
    if (bigEndian) bytes += {'\0', c};
    else bytes += {c, '\0'};
  }
  return bytes;
}

// The four files are empty in different ways: no bytes at all, only a comment, only an end record,
// only a header and a terminator. The messages differ accordingly, so each format needs its own
// row.
TEST_F(CliTest, AnEmptyImageIsRefusedAndNothingWritten) {
  WriteAll(Path("empty.bin"), "");
  WriteAll(Path("none.txt"), "# no value\n\n");
  WriteAll(Path("end.hex"), ":00000001FF\r\n");
  WriteAll(Path("end.s19"), "S0030000FC\nS9030000FC\n");
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> outputs; // none of them may be written
    const char* err;
  };
  // err is the whole of standard error, so wording counts: one input gives "a entrada", two give
  // "as entradas", and split tells how many files it did not write. Commands that write no file,
  // such as verify and dump, have an empty list of outputs.
  const Row rows[] = {
      {{"build", "-o", "out.bin", "none.txt"}, {"out.bin"},
       "prombin-cli: a entrada não tem nenhum valor e uma imagem de 0 bytes não serve a nenhum "
       "chip; nada foi escrito\n"},
      {{"build", "-f", "ihex", "-o", "out.hex", "none.txt", "empty.bin"}, {"out.hex"},
       "prombin-cli: as entradas não têm nenhum valor e uma imagem de 0 bytes não serve a nenhum "
       "chip; nada foi escrito\n"},
      {{"verify", "--against", "empty.bin", "none.txt"}, {},
       "prombin-cli: a entrada não tem nenhum valor e uma imagem de 0 bytes não serve a nenhum "
       "chip; nada a comparar\n"},
      {{"convert", "end.hex", "-f", "bin", "-o", "out.bin"}, {"out.bin"},
       "prombin-cli: end.hex: não tem nenhum registro de dados (Intel HEX), uma imagem de 0 bytes "
       "que não serve a nenhum chip; nada foi escrito\n"},
      {{"convert", "end.s19", "-f", "ihex", "-o", "out.hex"}, {"out.hex"},
       "prombin-cli: end.s19: não tem nenhum registro de dados (S-record), uma imagem de 0 bytes "
       "que não serve a nenhum chip; nada foi escrito\n"},
      {{"convert", "empty.bin", "-f", "srec", "-o", "out.s19"}, {"out.s19"},
       "prombin-cli: empty.bin: tem 0 bytes, uma imagem que não serve a nenhum chip; nada foi "
       "escrito\n"},
      {{"split", "empty.bin", "--bytes", "2", "-o", "out.bin"}, {"out.0.bin", "out.1.bin"},
       "prombin-cli: empty.bin: tem 0 bytes, uma imagem que não serve a nenhum chip; nenhum dos 2 "
       "arquivos foi escrito\n"},
      {{"merge", "--nibbles", "-o", "out.bin", "empty.bin", "empty.bin"}, {"out.bin"},
       "prombin-cli: empty.bin: tem 0 bytes, uma imagem que não serve a nenhum chip; nada foi "
       "escrito\n"},
      {{"dump", "empty.bin"}, {}, "prombin-cli: empty.bin: tem 0 bytes, uma imagem que não serve a nenhum chip\n"},
      {{"dump", "end.hex"}, {},
       "prombin-cli: end.hex: não tem nenhum registro de dados (Intel HEX), uma imagem de 0 bytes "
       "que não serve a nenhum chip\n"},
  };
  for (const Row& row : rows) {
    // Several rows share a command, so the trace adds the second argument; each row must have at
    // least two.
    SCOPED_TRACE(row.args[0] + " " + row.args[1]);
    const TRun run = Run(row.args);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, row.err);
    // All rows run in the same folder, so a file wrongly left by one row also shows up in later
    // rows that name it.
    for (const std::string& output : row.outputs) EXPECT_FALSE(std::filesystem::exists(Path(output)));
  }
  // Standard output gets nothing either.
  const TRun piped = Run({"build", "-o", "-"}, "");
  // With "-o -" the image itself would go to standard output, so an error must leave that stream
  // empty for whatever reads it.
  EXPECT_EQ(piped.code, 1);
  EXPECT_EQ(piped.out, "");
}

// A chip's size makes an empty input a blank chip, which is an image; info measures anything.
TEST_F(CliTest, AnEmptyInputWithAChipsSizeIsABlankChip) {
  WriteAll(Path("empty.bin"), "");
  // The part fixes both the length, 32 bytes, and the blank value, 0, that fills them.
  const TRun blank = Run({"build", "--device", "82S123", "-o", "-"}, "");
  EXPECT_EQ(blank.code, 0) << blank.err;
  EXPECT_EQ(blank.out, std::string(32, '\0'));
  // --size 4 with --fill 0F pads the empty input to four blank bytes in each half; s.bin only
  // gives the pattern for the names, s.lo.bin being the low one.
  const TRun split = Run({"split", "empty.bin", "--nibbles", "--size", "4", "--fill", "0F", "-o", "s.bin"});
  EXPECT_EQ(split.code, 0) << split.err;
  EXPECT_EQ(ReadAll(Path("s.lo.bin")), std::string(4, '\x0F'));
  const TRun info = Run({"info", "empty.bin"});
  EXPECT_EQ(info.code, 0);
  // rfind with position 0 matches only at the start of the text, so this checks a prefix.
  EXPECT_EQ(info.out.rfind("empty.bin: 0 bytes", 0), 0u) << info.out;
}

TEST_F(CliTest, Utf16TextIsReadAsItsTextAndOtherNonTextIsOneMessage) {
  // The CRLF line ends and the é (E9) in the comment must pass through the decoding without a
  // fault or a shift in the equations.
  const std::string description = "ADDRESS A0 A1\r\nDATA Q\r\n/Q = A0 * A1 ; \xE9\r\n";
  WriteAll(Path("le.pld"), Utf16(description, false));
  WriteAll(Path("be.pld"), Utf16(description, true));
  for (const char* name : {"le.pld", "be.pld"}) {
    SCOPED_TRACE(name);
    const TRun run = Run({"logic", name, "--fill", "00", "-o", "-"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Address 3 has A0 and A1 high, so the active-low Q is 0 there and 1 at the other three.
    EXPECT_EQ(Hex(run.out), "01 01 01 00"); // Q low where A0 and A1 are high
    // Reading UTF-16 with its mark is not worth even a note.
    EXPECT_EQ(run.err, "");
  }
  // A character past the 16-bit plane (a surrogate pair) in a comment.
  WriteAll(Path("pair.pld"), Utf16("ADDRESS A0\nDATA Q\nQ = A0 ; ", false) + std::string("\x3D\xD8\x00\xDE", 4) +
                                 std::string("\n\0", 2));
  // Utf16 cannot make a pair, so the file gets its units by hand, low byte first: D83D DE00, which
  // is U+1F600. The explicit lengths of those strings keep their zero bytes, and the last two
  // bytes are the line end that closes the comment.
  const TRun pair = Run({"logic", "pair.pld", "--fill", "00", "-o", "-"});
  EXPECT_EQ(pair.code, 0) << pair.err;
  EXPECT_EQ(Hex(pair.out), "00 01");
  // Vectors saved as UTF-16 run as the same text.
  WriteAll(Path("and.txt"), description);
  // Only the vectors are UTF-16; the description beside them is plain bytes, so each file is
  // decoded on its own. 11L expects Q low with both inputs high, and 01H expects it high.
  WriteAll(Path("and.si"), Utf16("ORDER: A0, A1, Q;\nVECTORS:\n11L\n01H\n", false));
  const TRun vectors = Run({"simulate", "and.txt", "and.si"});
  EXPECT_EQ(vectors.code, 0) << vectors.err;
  EXPECT_EQ(vectors.out, "2 vetores, 0 falhas\n");

  struct Row {
    std::vector<std::string> args;
    std::string file;
    // A std::string built with a length, since the contents hold zero bytes that would cut a C
    // string short.
    std::string content;
    const char* err;
  };
  // In the lone.pld row, a mark of 2 bytes and two characters of 2 bytes put the unpaired D800 at
  // byte 6, counted from 0. A UTF-32 LE mark begins with the UTF-16 LE one, FF FE, so the wide.pld
  // row fails if the shorter mark is tried first. In the nobom.pld row, substr(2) drops the mark
  // and leaves the zero bytes as the only sign.
  const Row rows[] = {
      {{"logic", "odd.pld", "-o", "x.bin"}, "odd.pld", Utf16("D0 = 1", false) + "D",
       "prombin-cli: odd.pld: é um texto UTF-16 LE cortado (um número ímpar de bytes)\n"},
      {{"logic", "lone.pld", "-o", "x.bin"}, "lone.pld", Utf16("D0", true) + std::string("\xD8\x00", 2),
       "prombin-cli: lone.pld: é um texto UTF-16 BE inválido (um substituto sem par no byte 6)\n"},
      {{"logic", "wide.pld", "-o", "x.bin"}, "wide.pld", std::string("\xFF\xFE\0\0D\0\0\0", 8),
       "prombin-cli: wide.pld: é um texto UTF-32; salve-o como UTF-8\n"},
      {{"logic", "nobom.pld", "-o", "x.bin"}, "nobom.pld", Utf16("ADDRESS A0\nD0 = A0\n", false).substr(2),
       "prombin-cli: nobom.pld: parece um texto UTF-16 sem a marca de ordem dos bytes (BOM); "
       "salve-o como UTF-8 (ou UTF-16 com a marca)\n"},
      {{"simulate", "and.txt", "image.si"}, "image.si", std::string("ORDER: A0;\n\n\x01\x00\xFF", 15),
       "prombin-cli: image.si: tem um byte 0x00 na linha 3: não é um texto (uma imagem binária?)\n"},
      {{"logic", "and.txt", "--names", "names.txt", "-o", "x.bin"}, "names.txt",
       std::string("\xFF\xFE\0\0", 4), "prombin-cli: names.txt: é um texto UTF-32; salve-o como UTF-8\n"},
      // Values are read a piece at a time: told, not decoded.
      {{"build", "values.txt", "-o", "x.bin"}, "values.txt", Utf16("1A2B3C4D\n", false),
       "prombin-cli: values.txt: é um texto UTF-16 (ou UTF-32); salve-o como UTF-8 ou ASCII\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    // file is the faulty input, not always the first one in args: two rows also read and.txt,
    // written above, which must still be there and valid.
    WriteAll(Path(row.file), row.content);
    const TRun run = Run(row.args);
    EXPECT_EQ(run.code, 1);
    // The whole of standard error is compared, so a bad encoding gives one line and not a syntax
    // fault for each stray byte.
    EXPECT_EQ(run.err, row.err);
    EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
  }
}

} // namespace
