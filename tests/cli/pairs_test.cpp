// split and merge: an image over two 4-bit chips or 2 or 4 byte-wide chips,
// and their dumps back. srec_cat -split / -unsplit is the independent check of
// --bytes; every fault must leave the folder as it was.

#include "tests/cli/clitest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace prombin::test;

// The standard fixes the output of mt19937, so one seed gives the same bytes on every platform and
// a failing case can be run again. The cast keeps the low 8 bits of each draw.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(rng());
  return bytes;
}

// A plain substring test: the part may stand anywhere in the text, so a caller that cares about
// position has to put the neighbouring words into the part.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PairsTest : public CliTest {
protected:
  // Every name in the folder but the caught outputs, so a leftover file shows.
  std::set<std::string> Files() const {
    // Only names are collected, not contents. Two equal sets prove that no file came or went, but
    // a file overwritten in place needs a check of its own.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = fs::relative(entry.path(), dir_).generic_string();
      // rfind with start 0 can match only at the beginning, so this is a prefix test. It drops
      // names such as .stdout and .stderr at the top of the folder; the same name inside a
      // subfolder would start with the subfolder and be kept.
      if (name.rfind(".std", 0) != 0) names.insert(name);
    }
    return names;
  }

  // The arguments reach the shell as they are, so each path in them has to come through Quoted.
  // ASSERT_EQ needs a function returning void, and on failure it leaves this helper only: the test
  // that called it goes on.
  void SrecCat(const std::string& arguments) {
    const std::string command = "srec_cat " + arguments + kNoOutput;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // The quotes keep a path with spaces as one word when std::system hands the command to the
  // shell.
  std::string Quoted(const std::string& name) const { return "\"" + Path(name).string() + "\""; }
};

// The bytes each chip gets, by hand: which file goes in which socket is the point.
TEST_F(PairsTest, SplitPutsEachBitOrByteInItsChip) {
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> files;
    std::vector<std::string> heads; // each file's first bytes
    std::size_t size;               // each file's size, blank past the head
    // Counts only where size is more than the head. In the rows without --device the head is the
    // whole file, and the expected tail is an empty string.
    char blank;
    std::string report;
  };
  // The image is 12 34 56 78 9A BC DE F0. With --nibbles its first byte 0x12 gives 02 to the low
  // chip and 01 to the high one; with --bytes 2 the even chip gets 12 56 9A DE. A single -o name
  // is made into one name per chip, with the mark before the extension if there is one; the dot in
  // dir.d belongs to the folder and is not taken for an extension. Several -o names are used as
  // given.
  const Row rows[] = {
      {{"--nibbles", "-o", "pal.bin"}, {"pal.lo.bin", "pal.hi.bin"},
       {"02 04 06 08 0A 0C 0E 00", "01 03 05 07 09 0B 0D 0F"}, 8, 0,
       "pal.lo.bin: chip baixo: bits 0–3 de cada byte (8 bytes)\n"
       "pal.hi.bin: chip alto: bits 4–7 de cada byte (8 bytes)\n"},
      {{"--bytes", "2", "-o", "even", "-o", "odd"}, {"even", "odd"},
       {"12 56 9A DE", "34 78 BC F0"}, 4, 0,
       "even: chip par: bytes 0, 2, 4, ... (4 bytes)\n"
       "odd: chip ímpar: bytes 1, 3, 5, ... (4 bytes)\n"},
      {{"--bytes", "4", "-o", "w"}, {"w.0", "w.1", "w.2", "w.3"},
       {"12 9A", "34 BC", "56 DE", "78 F0"}, 2, 0,
       "w.0: chip 0: bytes 0, 4, 8, ... (2 bytes)\n"
       "w.1: chip 1: bytes 1, 5, 9, ... (2 bytes)\n"
       "w.2: chip 2: bytes 2, 6, 10, ... (2 bytes)\n"
       "w.3: chip 3: bytes 3, 7, 11, ... (2 bytes)\n"},
      // Padded to the part with its blank: 00 for the 82S129, FF for the 2716.
      {{"--nibbles", "--device", "N82S129N", "-o", "p.rom"}, {"p.lo.rom", "p.hi.rom"},
       {"02 04 06 08 0A 0C 0E 00", "01 03 05 07 09 0B 0D 0F"}, 256, '\x00',
       "p.lo.rom: chip baixo: bits 0–3 de cada byte (256 bytes)\n"
       "p.hi.rom: chip alto: bits 4–7 de cada byte (256 bytes)\n"},
      {{"--bytes", "2", "--device", "2716", "-o", "dir.d/e"}, {"dir.d/e.0", "dir.d/e.1"},
       {"12 56 9A DE", "34 78 BC F0"}, 2048, '\xFF',
       "dir.d/e.0: chip par: bytes 0, 2, 4, ... (2048 bytes)\n"
       "dir.d/e.1: chip ímpar: bytes 1, 3, 5, ... (2048 bytes)\n"},
  };
  // The folder has to be there before the last row runs: a missing output folder is a fault with
  // exit code 4, as FaultsWriteNothingAtAll expects.
  fs::create_directory(Path("dir.d"));
  // The literal becomes a std::string up to its first zero byte. None of these eight bytes is
  // zero, so all of them are written.
  WriteAll(Path("in.bin"), "\x12\x34\x56\x78\x9A\xBC\xDE\xF0");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.files[0]);
    std::vector<std::string> args{"split", "in.bin"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const TRun run = Run(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, row.report);
    for (std::size_t k = 0; k < row.files.size(); ++k) {
      const std::string got = ReadAll(Path(row.files[k]));
      // Hex text takes three characters a byte, less the space after the last: "12 56 9A DE" has
      // 11 characters, and (11 + 1) / 3 gives 4 bytes.
      const std::size_t head = (row.heads[k].size() + 1) / 3;
      // Has to stop the test on a mismatch: with a file shorter than the head, the substr(head)
      // below would throw.
      ASSERT_EQ(got.size(), row.size);
      EXPECT_EQ(Hex(got.substr(0, head)), row.heads[k]);
      // For the 82S129 this is 248 bytes of 00 after the 8 of the head, for the 2716 it is 2044
      // bytes of FF after 4.
      EXPECT_EQ(got.substr(head), std::string(row.size - head, row.blank));
    }
  }
}

struct TripCase {
  std::vector<std::string> layout; // --nibbles, or --bytes N
  // Number of chip files split writes and merge reads back; it must agree with layout.
  std::size_t ways;
  std::size_t size;
  const char* format;
};

// split then merge gives the image back, padded to whole words with --fill,
// through every output format.
TEST_F(PairsTest, SplitThenMergeGivesTheImageBack) {
  std::vector<TripCase> cases;
  const std::vector<std::string> layouts[] = {{"--nibbles"}, {"--bytes", "2"}, {"--bytes", "4"}};
  // Runs parallel to layouts: the same index picks a layout and its number of chips.
  const std::size_t ways[] = {2, 2, 4};
  const char* formats[] = {"bin", "ihex", "srec"};
  for (std::size_t l = 0; l < 3; ++l) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{257}, std::size_t{256},
                                   std::size_t{65536}}) {
      // The index spreads the formats over the cases instead of running every combination. Size
      // 257 with layout 0 gives 257 % 3 = 2, srec. Over the twelve cases each format comes up four
      // times, and each layout meets two of the three; another size or layout shifts the whole
      // pattern.
      cases.push_back({layouts[l], ways[l], size, formats[(size + l) % 3]});
    }
  }
  int n = 0;
  for (const TripCase& c : cases) {
    const std::string name = "t" + std::to_string(n++);
    SCOPED_TRACE(name + " " + c.layout.back() + " " + std::to_string(c.size) + " " + c.format);
    const std::string image = RandomBytes(c.size, static_cast<unsigned>(n));
    WriteAll(Path(name + ".bin"), image);
    // Without --size, --fill only completes the last word. It is needed for sizes 1 and 257 with
    // --bytes, which split would otherwise refuse as not a multiple of the number of chips.
    std::vector<std::string> split{"split", name + ".bin", "-f", c.format, "--fill", "A5",
                                   "-o", name};
    split.insert(split.end(), c.layout.begin(), c.layout.end());
    const TRun splitRun = Run(split);
    ASSERT_EQ(splitRun.code, 0) << splitRun.err;
    // No format is passed here: merge has to read the binary, HEX and S-record chips alike from
    // the files themselves.
    std::vector<std::string> merge{"merge", "-o", name + ".back"};
    merge.insert(merge.end(), c.layout.begin(), c.layout.end());
    const bool nibbles = c.layout[0] == "--nibbles";
    for (std::size_t k = 0; k < c.ways; ++k) {
      // The order of the inputs tells merge which chip each one is: low before high, or chip 0
      // first. The names have no extension, so split put its mark at the end.
      merge.push_back(name + (nibbles ? (k == 0 ? ".lo" : ".hi") : "." + std::to_string(k)));
    }
    const TRun mergeRun = Run(merge);
    ASSERT_EQ(mergeRun.code, 0) << mergeRun.err;
    std::string expected = image;
    // For 257 bytes over 4 chips the remainder is 1, so the image grows by 4 - 1 = 3 bytes of A5
    // to 260. The test for a remainder matters, since an even image would otherwise gain a whole
    // word. With --nibbles each image byte fills one address in both chips, so no size needs
    // padding.
    if (expected.size() % c.ways != 0 && !nibbles) {
      expected.resize(expected.size() + c.ways - expected.size() % c.ways, '\xA5');
    }
    const std::string back = ReadAll(Path(name + ".back"));
    EXPECT_EQ(back.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing up to 65536 binary bytes; the
    // line above shows the sizes.
    EXPECT_TRUE(back == expected);
  }
}

// srec_cat's -split gives the same chips as split --bytes, and its -unsplit
// of our chips, like our merge of its chips, gives the image back.
TEST_F(PairsTest, BytesAgreeWithSrecCatSplitAndUnsplit) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  for (const unsigned ways : {2u, 4u}) {
    // All are multiples of 4, so they are whole words for both 2 and 4 chips and no --fill is
    // needed.
    for (const std::size_t size : {std::size_t{4}, std::size_t{260}, std::size_t{65536}}) {
      const std::string name = "s" + std::to_string(ways) + "-" + std::to_string(size);
      SCOPED_TRACE(name);
      const std::string image = RandomBytes(size, ways * 7 + static_cast<unsigned>(size));
      WriteAll(Path(name), image);
      const TRun run = Run({"split", name, "--bytes", std::to_string(ways), "-o", name + ".bin"});
      ASSERT_EQ(run.code, 0) << run.err;
      // Gathers one input per chip for a single srec_cat call after the loop, because the image is
      // whole only when all chips are read together.
      std::string unsplit;
      std::vector<std::string> merge{"merge", "--bytes", std::to_string(ways), "-o",
                                     name + ".merged"};
      for (unsigned k = 0; k < ways; ++k) {
        const std::string ours = name + "." + std::to_string(k) + ".bin";
        const std::string theirs = name + ".srec" + std::to_string(k);
        // srec_cat takes every byte whose address leaves remainder k when divided by ways, and
        // closes the gaps. The first -binary is the input's format, the last one the output's.
        SrecCat(Quoted(name) + " -binary -split " + std::to_string(ways) + " " +
                std::to_string(k) + " -o " + Quoted(theirs) + " -binary");
        EXPECT_TRUE(ReadAll(Path(ours)) == ReadAll(Path(theirs))) << ours;
        unsplit += Quoted(ours) + " -binary -unsplit " + std::to_string(ways) + " " +
                   std::to_string(k) + " ";
        // Merging srec_cat's files rather than ours tests merge apart from split: an error made
        // the same way in both could not cancel out.
        merge.push_back(theirs);
      }
      SrecCat(unsplit + "-o " + Quoted(name + ".unsplit") + " -binary");
      EXPECT_TRUE(ReadAll(Path(name + ".unsplit")) == image);
      const TRun merged = Run(merge);
      ASSERT_EQ(merged.code, 0) << merged.err;
      EXPECT_TRUE(ReadAll(Path(name + ".merged")) == image);
    }
  }
}

// Programmers read a 4-bit part's missing half as F, or 0; a HEX dump leaves
// out blank records, which --device gives back as the blank byte.
TEST_F(PairsTest, MergeTakesOnlyTheLowHalfOfFourBitDumps) {
  // Upper halves of F and 0 are mixed within both files, so a merge that let them through would
  // show. Address 0 holds F2 and F1: the low halves 2 and 1 make 0x12.
  WriteAll(Path("lo.bin"), "\xF2\xF4\x06\xF8");
  WriteAll(Path("hi.bin"), "\xF1\x03\xF5\xF7");
  const TRun run = Run({"merge", "--nibbles", "-o", "-", "lo.bin", "hi.bin"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Hex(run.out), "12 34 56 78");

  // The low chip's dump as HEX, 2 bytes at 0x10: the rest of the 82S129 is blank (00).
  WriteAll(Path("lo.hex"), ":02001000F2F408\n:00000001FF\n");
  std::string high(256, '\xF0');
  high[0x10] = '\xF1';
  high[0x11] = '\x03';
  WriteAll(Path("hi256.bin"), high);
  // The two dumps agree in size only because --device fills the HEX one up to 256 bytes. At 0x10
  // the halves of F2 and F1 make 12, at 0x11 those of F4 and 03 make 34; elsewhere 00 and F0 both
  // have a low half of 0.
  const TRun chip = Run({"merge", "--nibbles", "--device", "82S129", "-o", "-", "lo.hex",
                         "hi256.bin"});
  ASSERT_EQ(chip.code, 0) << chip.err;
  std::string expected(256, '\0');
  expected[0x10] = '\x12';
  expected[0x11] = '\x34';
  EXPECT_EQ(Hex(chip.out), Hex(expected));
}

struct FaultCase {
  const char* name;
  std::vector<std::string> args;
  // In this table 1 is for data that does not fit, 2 for wrong options or the wrong kind of part,
  // 3 for an output name already taken and 4 for a file that could not be written.
  int code;
  // Must follow "prombin-cli: " directly, but may be just the beginning of what is told.
  const char* message;
};

// Nothing is left behind on any fault: not the other chips' files, not a
// temporary one; what was there stays as it was.
TEST_F(PairsTest, FaultsWriteNothingAtAll) {
  WriteAll(Path("in.bin"), RandomBytes(300, 3));
  WriteAll(Path("odd.bin"), RandomBytes(7, 4));
  WriteAll(Path("a256.bin"), RandomBytes(256, 5));
  WriteAll(Path("a255.bin"), RandomBytes(255, 6));
  // The same two data bytes as in at0.hex, one address later. That gives a pair whose starts
  // differ, and alone an image with an odd first address.
  WriteAll(Path("at1.hex"), ":020001001122CA\n:00000001FF\n");
  WriteAll(Path("at0.hex"), ":020000001122CB\n:00000001FF\n");
  // This is the second name split makes from taken.bin. The first, taken.lo.bin, is free, so the
  // case shows that it is not left behind.
  WriteAll(Path("taken.hi.bin"), "old");
  // The 300 bytes of in.bin are more than 2 × 128 = 256 and more than the 82S129's 256, yet even,
  // so --bytes 2 alone has no quarrel with them. The files a and b do not exist: that case expects
  // the usage error, so the options have to be checked before any input is opened.
  const FaultCase cases[] = {
      {"second output exists", {"split", "in.bin", "--nibbles", "-o", "taken.bin"}, 3,
       "taken.hi.bin: este arquivo já existe; escolha outro nome (ele não foi alterado)\n"
       "prombin-cli: nenhum dos 2 arquivos foi escrito\n"},
      {"a folder is missing", {"split", "in.bin", "--bytes", "2", "-o", "x0", "-o", "no/x1"}, 4,
       "no/x1: não foi possível gravar o arquivo"},
      {"merge output exists", {"merge", "--bytes", "2", "-o", "taken.hi.bin", "a256.bin",
                               "a256.bin"}, 3, "taken.hi.bin: este arquivo já existe"},
      {"sizes differ", {"merge", "--bytes", "2", "-o", "x", "a256.bin", "a255.bin"}, 1,
       "a256.bin tem 256 bytes e a255.bin tem 255 bytes; os chips de um conjunto têm o mesmo "
       "tamanho; nada foi escrito\n"},
      {"nibble sizes differ", {"merge", "--nibbles", "-o", "x", "a255.bin", "a256.bin"}, 1,
       "a255.bin tem 255 bytes e a256.bin tem 256 bytes"},
      {"starts differ", {"merge", "--nibbles", "-o", "x", "at0.hex", "at1.hex"}, 1,
       "at0.hex começa em 0x0000 e at1.hex em 0x0001"},
      {"dump larger than the part", {"merge", "--nibbles", "--size", "128", "--fill", "00",
                                     "-o", "x", "a256.bin", "a256.bin"}, 1,
       "a256.bin: tem 256 bytes, mais que os 128 bytes de --size; nada foi escrito\n"},
      {"8-bit part for nibbles", {"split", "in.bin", "--nibbles", "--device", "82S123", "-o",
                                  "x"}, 2, "o 82S123 tem 8 bits; --nibbles é para peças de 4 bits"},
      {"image larger than the parts", {"split", "in.bin", "--bytes", "2", "--size", "128",
                                       "--fill", "FF", "-o", "x"}, 1,
       "a imagem tem 300 bytes, mais que os 2 × 128 bytes de --size; nada foi escrito\n"},
      {"image larger than the 4-bit part", {"split", "in.bin", "--nibbles", "--device",
                                            "82S129", "-o", "x"}, 1,
       "a imagem tem 300 bytes, mais que os 256 bytes do 82S129; nada foi escrito\n"},
      {"not whole words", {"split", "odd.bin", "--bytes", "4", "-o", "x"}, 1,
       "a imagem tem 7 bytes, que não é múltiplo de 4; --fill HH ou --device CHIP"},
      {"odd first address", {"split", "at1.hex", "--bytes", "2", "-o", "x"}, 1,
       "at1.hex: os dados começam em 0x0001, endereço que não é múltiplo de 2"},
      {"4-bit part for bytes", {"split", "in.bin", "--bytes", "2", "--device", "82S129", "-o",
                                "x"}, 2, "o 82S129 tem 4 bits; --bytes é para peças de 8 bits"},
      {"neither layout", {"split", "in.bin", "-o", "x"}, 2, "falta --nibbles ou --bytes N"},
      {"both layouts", {"merge", "--nibbles", "--bytes", "2", "-o", "x", "a", "b"}, 2,
       "--nibbles e --bytes não vão juntos"},
      {"three bytes", {"split", "in.bin", "--bytes", "3", "-o", "x"}, 2,
       "--bytes aceita 2 ou 4, não 3"},
      {"three outputs", {"split", "in.bin", "--nibbles", "-o", "x", "-o", "y", "-o", "z"}, 2,
       "--nibbles grava 2 arquivos: -o BAIXO -o ALTO, ou um só -o NOME"},
      {"one name twice", {"split", "in.bin", "--nibbles", "-o", "x", "-o", "x"}, 2,
       "-o dá duas vezes o mesmo nome: x"},
      {"standard output", {"split", "in.bin", "--nibbles", "-o", "-"}, 2,
       "split grava um arquivo por chip"},
      {"one dump for four", {"merge", "--bytes", "4", "-o", "x", "a256.bin"}, 2,
       "--bytes 4 junta 4 arquivos, o lido do chip 0 primeiro"},
  };
  // Taken once, after all the inputs are there, and compared after every case; an input added
  // below this line would look like a leftover.
  const std::set<std::string> before = Files();
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(Has(run.err, std::string("prombin-cli: ") + c.message)) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), before);
  }
  // Files compares names only, so the old content is checked here.
  EXPECT_EQ(ReadAll(Path("taken.hi.bin")), "old");
}

#ifndef _WIN32
// A link that leads nowhere passes the first look but takes the name: the
// first chip's file, already in place, is taken back.
TEST_F(PairsTest, AnOutputTakenAfterTheOthersArePlacedTakesThemBack) {
  WriteAll(Path("in.bin"), RandomBytes(64, 8));
  // With -o x and two chips the outputs are x.0 and x.1, so the link sits on the second name and
  // x.0 is placed first.
  fs::create_symlink("nowhere", Path("x.1"));
  const std::set<std::string> before = Files();
  const TRun run = Run({"split", "in.bin", "--bytes", "2", "-o", "x"});
  EXPECT_EQ(run.code, 3);
  EXPECT_TRUE(Has(run.err, "x.1: este arquivo já existe")) << run.err;
  EXPECT_TRUE(Has(run.err, "nenhum dos 2 arquivos foi escrito")) << run.err;
  EXPECT_EQ(Files(), before);
  // is_symlink looks at the link itself; exists would follow it and find nothing.
  EXPECT_TRUE(fs::is_symlink(Path("x.1")));
}
#endif

} // namespace
