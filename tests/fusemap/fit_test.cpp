// The fitter's decisions and messages; jedutil checks the functions
// (fit_jedutil_check.py). Fuse numbers here are worked by hand from the
// layout tables: row r, column c is fuse r * columns + c.

#include "fusemap/fit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace prombin;
using namespace prombin::fusemap;

namespace {

TFitSource Source(const std::string& text) {
  const TFitSourceResult read = ReadFitSource(text, std::nullopt, nullptr);
  EXPECT_TRUE(read.ok) << read.fault.line << ":" << read.fault.column << ": " << read.fault.message;
  return read.source;
}

TFitResult FitText(const std::string& text, const std::string& part,
                   std::vector<TPinName> pins = {}) {
  TFitOptions options;
  options.part = part;
  options.pins = std::move(pins);
  return FitSource(Source(text), options);
}

// Nine terms: a 4-input function true on nine points no two of which merge.
const char* kNine = R"(GAL16V8
NINE
A B C D E F G H I GND
NC NC NC NC NC NC NC NC RAMCS VCC
RAMCS = /A*/B*/C*/D + A*B*/C*/D + A*/B*C*/D + /A*B*C*/D + A*/B*/C*D + /A*B*/C*D + /A*/B*C*D + A*B*C*D + E*F*G*H*I
)";

} // namespace

TEST(Fit, TooManyTermsNamesThePinTheNumbersAndWhatWouldHelp) {
  const TFitResult fit = FitText(kNine, "GAL16V8");
  ASSERT_FALSE(fit.fits);
  ASSERT_FALSE(fit.faults.empty());
  EXPECT_EQ(fit.faults.front(),
            "pino 19 (RAMCS): 9 termos, o GAL16V8 no modo simples tem 8 nesse pino; o GAL22V10 "
            "tem até 16 nos pinos 18 e 19");
  EXPECT_TRUE(fit.fuses.empty());
  ASSERT_EQ(fit.outputs.size(), 1u); // the report's row, for the window's table
  EXPECT_EQ(fit.outputs[0].pin, 19);
  EXPECT_EQ(fit.outputs[0].termsUsed, 9);
  EXPECT_EQ(fit.outputs[0].termsAvailable, 8);
  EXPECT_EQ(fit.outputs[0].fault, fit.faults.front());
}

TEST(Fit, A22V10PinTooSmallPointsToTheLargerPins) {
  std::string text = kNine;
  text.replace(0, 7, "GAL22V10");
  text.replace(text.find("A B C D E F G H I GND"), 21, "A B C D E F G H I NC NC GND");
  text.replace(text.find("NC NC NC NC NC NC NC NC RAMCS VCC"), 33, "NC NC NC NC NC NC NC NC NC NC RAMCS VCC");
  const TFitResult fit = FitText(text, "GAL22V10");
  ASSERT_FALSE(fit.fits);
  EXPECT_EQ(fit.faults.front(),
            "pino 23 (RAMCS): 9 termos, o GAL22V10 tem 8 nesse pino; os pinos 15, 16, 17, 18, 19, "
            "20, 21 e 22 têm 10 ou mais");
  TFitSource source = Source(text);
  source.pins.clear();
  TFitOptions options;
  options.part = "GAL22V10";
  const TFitResult free = FitSource(source, options);
  ASSERT_TRUE(free.fits) << FitReport(free);
  ASSERT_EQ(free.outputs.size(), 1u);
  EXPECT_EQ(free.outputs[0].termsUsed, 9);
  EXPECT_EQ(free.outputs[0].termsAvailable, 16); // the largest function to a 16-term pin
}

TEST(Fit, ModeIsTheLeastTheOutputsNeed) {
  struct TCase {
    const char* what;
    const char* equations;
    TMode mode;
  } cases[] = {
      {"plain", "X = A * B\nY = /C\n", TMode::mdSimple},
      {"an enable", "X = A * B\nX.E = C\nY = /C\n", TMode::mdComplex},
      {"a register", "X.R = A * B\nY = /C\n", TMode::mdRegistered},
  };
  for (const TCase& c : cases) {
    const std::string text = std::string("GAL16V8\nT\nCLK A B C D E F G H GND\n/OE NC NC NC NC NC NC Y X VCC\n") +
                             c.equations;
    const TFitResult fit = FitText(text, "GAL16V8");
    ASSERT_TRUE(fit.fits) << c.what << "\n" << FitReport(fit);
    EXPECT_EQ(fit.mode, c.mode) << c.what;
  }
}

TEST(Fit, PinsThatCannotBeInputsInTheModeAreSaid) {
  // Pin 15 reads the array in complex mode only; registered mode takes pin 1 for the clock.
  const std::string text = "GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC IN15 NC NC NC X VCC\nX.R = IN15 * B\n";
  const TFitResult fit = FitText(text, "GAL16V8");
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  EXPECT_EQ(fit.mode, TMode::mdRegistered); // 15 is read in registered mode too
  const TFitResult clock = FitText("GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC NC NC X VCC\nX.R = A * B\n",
                                   "GAL16V8");
  ASSERT_FALSE(clock.fits);
  EXPECT_EQ(clock.faults.front(),
            "pino 1 (A): o GAL16V8 no modo registrado não o lê como entrada (no modo simples é); "
            "outro pino de entrada");
}

TEST(Fit, TooManyInputsForThePins) {
  // One term of 17 literals: a GAL16V8 reads 16 pins at most (simple mode 10 + 6).
  const TFitResult fit = FitSource(Source(".i 17\n.o 1\n11111111111111111 1\n.e\n"), TFitOptions{});
  ASSERT_FALSE(fit.fits);
  EXPECT_EQ(fit.faults.front(),
            "1 saída e 17 entradas: o GAL16V8 no modo simples tem 10 pinos só de entrada e 8 de "
            "saída (que também podem ser entradas); o GAL22V10 tem 12 e 10");
  TFitOptions options;
  options.part = "GAL22V10";
  EXPECT_TRUE(FitSource(Source(".i 17\n.o 1\n11111111111111111 1\n.e\n"), options).fits);
}

TEST(Fit, TenOutputsReadInTwoPassesKeepEachFunction) {
  const std::string text = "GAL22V10\nTEN\nA B C D E F G H I J K GND\n"
                           "L O0 O1 O2 O3 O4 O5 O6 O7 O8 O9 VCC\n"
                           "O0 = A\nO1 = B\nO2 = C\nO3 = D\nO4 = E\nO5 = F\nO6 = G\nO7 = H\n"
                           "O8 = /I\nO9 = J * K\n";
  const TFitSource source = Source(text);
  ASSERT_EQ(source.logic.bits.size(), 10u);
  EXPECT_EQ(source.logic.names.data[8], "O8");
  EXPECT_EQ(source.logic.names.data[9], "O9");
  const TFitResult fit = FitText(text, "GAL22V10");
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  EXPECT_EQ(fit.outputs.size(), 10u);
  const TFitResult small = FitText(text, "GAL16V8");
  ASSERT_FALSE(small.fits);
  EXPECT_EQ(small.faults.front(), "10 saídas: o GAL16V8 tem 8; o GAL22V10 tem 10");
}

TEST(Fit, WrittenMapReadsBackToTheSameFusesWithNotePins) {
  const TFitResult fit = FitText(
      "GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC NC Y X VCC\nX = A * /B\nY = C + D\n",
      "GAL16V8");
  ASSERT_TRUE(fit.fits);
  const std::string text = WriteJedec(fit.fuses, *fit.device, fit.write);
  const TReadResult read = ReadJedec(text);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.map.fuses, fit.fuses);
  EXPECT_EQ(read.map.fuseChecksum.state, TChecksumState::csRight);
  EXPECT_EQ(read.map.transmission.state, TChecksumState::csRight);
  EXPECT_NE(text.find("NOTE PINS A:1 B:2 C:3 D:4 Y:18 X:19*"), std::string::npos) << text;
  // X = A * /B on pin 19, simple mode: row 0, A (pin 1) column 2, /B (pin 2) column 1.
  for (int c = 0; c < 32; ++c) EXPECT_EQ(fit.fuses[c], c == 2 || c == 1 ? 0 : 1) << c;
  EXPECT_EQ(fit.fuses[32], 0);                          // row 1 unused
  EXPECT_EQ(fit.fuses[2048], 1);                        // XOR of pin 19: active high
  EXPECT_EQ(fit.fuses[2120 + 7], 1);                    // AC1 of pin 12: unused, an input
  EXPECT_EQ(fit.fuses[2128], 1);                        // PT0 on
  EXPECT_EQ(fit.fuses[2129], 0);                        // PT1 off: an unused row
  EXPECT_EQ(fit.fuses[2192], 1);                        // SYN
  EXPECT_EQ(fit.fuses[2193], 0);                        // AC0
}

TEST(Fit, SignatureGoesIntoTheUesFusesFirstFuseTheMsb) {
  TFitOptions options;
  options.part = "GAL16V8";
  options.signature = "A";
  const TFitResult fit =
      FitSource(Source("GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC NC NC X VCC\nX = A\n"), options);
  ASSERT_TRUE(fit.fits);
  // 'A' = 0x41 = 01000001 at 2056..2063, the other seven bytes 0.
  const std::vector<std::uint8_t> want = {0, 1, 0, 0, 0, 0, 0, 1};
  for (int i = 0; i < 64; ++i) EXPECT_EQ(fit.fuses[2056 + i], i < 8 ? want[i] : 0) << i;
  options.signature = "123456789";
  EXPECT_FALSE(FitSource(Source("GAL16V8\nT\nA B C D E F G H I GND\nNC NC NC NC NC NC NC NC X VCC\nX = A\n"), options).fits);
}

TEST(Fit, PalMapGoesToItsGalWithTheArrayAsItIs) {
  // A PAL16R4: one term on row 1 (pin 19, an OE row + 7 terms) and one on row 24 (pin 16, registered).
  TFuseMap map;
  map.fuses.assign(2048, 0);
  for (int c = 0; c < 32; ++c) map.fuses[32 + c] = c == 0 ? 0 : 1;      // row 1: pin 2
  for (int c = 0; c < 32; ++c) map.fuses[24 * 32 + c] = c == 5 ? 0 : 1; // row 24: /pin 3
  TFitOptions options;
  options.part = "";
  options.fromPart = "PAL16R4";
  const TFitResult fit = FitFuseMap(map, options);
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  EXPECT_EQ(fit.device->name, "GAL16V8");
  EXPECT_EQ(fit.mode, TMode::mdRegistered);
  ASSERT_EQ(fit.fuses.size(), 2194u);
  EXPECT_TRUE(std::equal(map.fuses.begin(), map.fuses.end(), fit.fuses.begin()));
  for (int k = 0; k < 8; ++k) {
    const int pin = 19 - k;
    EXPECT_EQ(fit.fuses[2048 + k], 0) << pin;                              // active low
    EXPECT_EQ(fit.fuses[2120 + k], pin >= 14 && pin <= 17 ? 0 : 1) << pin; // AC1 0: a register
  }
  EXPECT_EQ(fit.fuses[2192], 0); // SYN
  EXPECT_EQ(fit.fuses[2193], 1); // AC0
  EXPECT_EQ(fit.fuses[2128 + 0], 1);  // an OE row stays on
  EXPECT_EQ(fit.fuses[2128 + 1], 1);  // a term
  EXPECT_EQ(fit.fuses[2128 + 2], 0);  // an empty term row off
  EXPECT_EQ(fit.fuses[2128 + 24], 1);
  options.fromPart.clear();
  const TFitResult ask = FitFuseMap(map, options);
  EXPECT_FALSE(ask.fits); // QF2048: which PAL is it?
  options.fromPart = "PAL16L8";
  options.part = "GAL22V10";
  EXPECT_FALSE(FitFuseMap(map, options).fits);
}

TEST(Fit, PromImageFitsWithAddressAndDataNames) {
  std::vector<std::uint8_t> image(256);
  for (std::size_t a = 0; a < image.size(); ++a) image[a] = a < 0x40 ? 0x0E : a >= 0xF0 ? 0x0B : 0x0F;
  logic::TChipShape shape;
  shape.addressLines = 8;
  shape.dataBits = 4;
  TFitOptions options;
  options.part = "GAL16V8";
  const TFitResult fit = FitImage(image, shape, options);
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  // Only the lines the functions read get pins: A6, A7 (D0), A4..A7 (D2).
  std::string pins;
  for (const TPinName& p : fit.write.pinNames) pins += p.name + ":" + std::to_string(p.pin) + " ";
  EXPECT_EQ(pins, "A4:2 A5:3 A6:4 A7:5 D3:16 D2:17 D1:18 D0:19 ");
  options.promLayout = true;
  const TFitResult prom = FitImage(image, shape, options);
  ASSERT_TRUE(prom.fits);
  pins.clear();
  for (const TPinName& p : prom.write.pinNames) pins += p.name + ":" + std::to_string(p.pin) + " ";
  EXPECT_EQ(pins, "A0:2 A1:3 A2:4 A3:5 A4:6 A5:7 A6:8 A7:9 D3:16 D2:17 D1:18 D0:19 ");
}

TEST(Fit, AFunctionSharedWithAnotherOutputReadsItsPin) {
  // Y is X's six terms and three more: nine alone, four reading X's pin.
  const TFitResult fit = FitText(
      "GAL16V8\nS\nA B C D E F G H I GND\nNC NC NC NC NC NC X Y NC VCC\n"
      "X = A*B*/C + /A*B*C + A*/B*C + /A*/B*/C*D + E*F*/G + /E*F*G\n"
      "Y = A*B*/C + /A*B*C + A*/B*C + /A*/B*/C*D + E*F*/G + /E*F*G + H*I + /H*/I*A + G*H*/I*/A*/E\n",
      "GAL16V8");
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  EXPECT_EQ(fit.mode, TMode::mdComplex); // simple mode reads no output back
  ASSERT_EQ(fit.outputs.size(), 2u);
  EXPECT_EQ(fit.outputs[0].name, "Y");
  EXPECT_EQ(fit.outputs[0].termsUsed, 4);
  EXPECT_EQ(fit.outputs[1].name, "X");
  EXPECT_TRUE(fit.outputs[1].feedback);
  // One of Y's rows (pin 18: rows 8-15, row 8 the enable) connects pin 17's column 10 alone.
  bool readsX = false;
  for (int row = 9; row < 16; ++row) {
    int connected = 0;
    for (int c = 0; c < 32; ++c) connected += fit.fuses[static_cast<std::size_t>(row * 32 + c)] == 0;
    readsX = readsX || (connected == 1 && fit.fuses[static_cast<std::size_t>(row * 32 + 10)] == 0);
  }
  EXPECT_TRUE(readsX);
}

TEST(Fit, APromBesideItsRegisterBecomesOneRegisteredGal) {
  // The .d lines feed registers read back on Q0 and Q1: a 2-bit counter enabled by EN.
  const TFitResult fit = FitText("ADDRESS EN Q0 Q1\nDATA Q0.d Q1.d\nQ0.d = Q0 $ EN\nQ1.d = Q1 $ (Q0 * EN)\n",
                                 "GAL16V8");
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  EXPECT_EQ(fit.mode, TMode::mdRegistered);
  ASSERT_EQ(fit.outputs.size(), 2u);
  for (const TFitRow& row : fit.outputs) {
    EXPECT_EQ(row.role, TFitRole::frRegistered) << row.name;
    EXPECT_TRUE(row.feedback) << row.name;
  }
  // Only EN takes an input pin; the clock and /OE are named.
  std::string pins;
  for (const TPinName& p : fit.write.pinNames) pins += p.name + ":" + std::to_string(p.pin) + " ";
  EXPECT_EQ(pins, "CLK:1 EN:2 /OE:11 Q1:18 Q0:19 ");
}

TEST(Fit, ResetOfTheRegistersIsThe22V10sArRowOrAFault) {
  const std::string text = "Name ar; Device g22v10;\nPIN 1 = CLK;\nPIN 2 = D;\nPIN 3 = RST;\nPIN 23 = Q;\n"
                           "Q.d = D;\nQ.ar = RST;\n";
  const TFitResult fit = FitText(text, "GAL22V10");
  ASSERT_TRUE(fit.fits) << FitReport(fit);
  // Row 0 (fuses 0-43): RST on pin 3, column 8, and nothing else.
  for (int c = 0; c < 44; ++c) EXPECT_EQ(fit.fuses[static_cast<std::size_t>(c)], c == 8 ? 0 : 1) << c;
  EXPECT_EQ(fit.fuses[5808], 1); // S0 of pin 23: active high, so that reset reads 0 on the pin
  EXPECT_EQ(fit.fuses[5809], 0); // S1: registered
  const TFitResult small = FitText(text, "GAL16V8");
  ASSERT_FALSE(small.fits);
  EXPECT_EQ(small.faults.front(), "reset assíncrono (RST): o GAL16V8 não tem; o GAL22V10 tem");
}

// GALasm's AR/SP and CUPL's .ar/.sp as one product term each in rows 0 and 131.
TEST(Fit, ArAndSpTermsGoIntoThe22V10sRowsOrAFaultWithTheNumbers) {
  const std::string galasm =
      "GAL22V10\nT\nCLK D E F NC NC NC NC NC NC NC GND\nNC NC NC NC NC NC NC NC NC NC Q VCC\n"
      "/Q.R = D\nAR = E * /F\nSP = F\nDESCRIPTION\n";
  const std::string cupl = "Name t; Device g22v10;\nPIN 1 = CLK;\nPIN [2..4] = [D,E,F];\nPIN 23 = Q;\n"
                           "!Q.d = D;\nQ.ar = E & !F;\nQ.sp = F;\n";
  for (const std::string& text : {galasm, cupl}) {
    const TFitResult fit = FitText(text, "GAL22V10");
    ASSERT_TRUE(fit.fits) << FitReport(fit);
    // Row 0: E (pin 3, column 8) true, /F (pin 4, column 12 + 1); row 131 (5764..): F true.
    for (int c = 0; c < 44; ++c) {
      EXPECT_EQ(fit.fuses[static_cast<std::size_t>(c)], c == 8 || c == 13 ? 0 : 1) << c;
      EXPECT_EQ(fit.fuses[5764 + static_cast<std::size_t>(c)], c == 12 ? 0 : 1) << c;
    }
    // Active low as written, though /D and D take a term each: the reset clears Q, the pin reads high.
    EXPECT_EQ(fit.fuses[5808], 0);
    TFuseMap map;
    map.fuses = fit.fuses;
    const TDecodeResult decoded = Decode(map, *fit.device);
    ASSERT_TRUE(decoded.ok && decoded.decoded.reset && decoded.decoded.preset) << decoded.fault;
    EXPECT_EQ(decoded.decoded.reset->literals.size(), 2u);
    EXPECT_EQ(decoded.decoded.preset->literals.size(), 1u);
  }
  const auto fault = [](const std::string& text, const std::string& part) {
    const TFitResult fit = FitText(text, part);
    EXPECT_FALSE(fit.fits);
    return fit.faults.empty() ? std::string() : fit.faults.front();
  };
  // Without a register the row acts on nothing: written as asked, and said.
  const TFitResult alone = FitText(
      "GAL22V10\nS\nA B NC NC NC NC NC NC NC NC NC GND\nNC NC NC NC NC NC NC NC NC NC Y VCC\nY = A\nAR = B\n",
      "GAL22V10");
  ASSERT_TRUE(alone.fits) << FitReport(alone);
  EXPECT_EQ(alone.fuses[4], 0); // B, pin 2, column 4, in row 0
  EXPECT_NE(FitReport(alone).find("sem saída registrada, não age sobre nada"), std::string::npos)
      << FitReport(alone);
  std::string two = galasm;
  two.replace(two.find("AR = E * /F"), 11, "AR = E + F");
  EXPECT_EQ(fault(two, "GAL22V10"), "AR (reset assíncrono): 2 termos, o GAL22V10 tem 1 (linha 0)");
  EXPECT_EQ(fault("Name t; Device g16v8;\nPIN 1 = CLK;\nPIN 2 = D;\nPIN 3 = E;\nPIN 19 = Q;\n"
                  "Q.d = D;\nQ.sp = E;\n",
                  "GAL16V8"),
            "SP (preset síncrono): o GAL16V8 não tem; o GAL22V10 tem");
  // One reset for all registers: two that differ are said where the second is.
  const TFitSourceResult differ = ReadFitSource(
      "Name t; Device g22v10;\nPIN 1 = CLK;\nPIN [2..4] = [D,E,F];\nPIN 23 = Q;\nPIN 22 = R;\n"
      "Q.d = D;\nR.d = E;\nQ.ar = E & F;\nR.ar = D & F;\n",
      std::nullopt, nullptr);
  ASSERT_FALSE(differ.ok);
  EXPECT_EQ(differ.fault.line, 9u);
}

// GALasm's second line is the signature; --signature wins, and a longer line is cut to 8.
TEST(Fit, GalasmSignatureLineIsTheSignatureUnlessOneIsGiven) {
  const auto ues = [](const std::string& line, const std::string& given) {
    TFitOptions options;
    options.part = "GAL16V8";
    options.signature = given;
    const TFitResult fit = FitSource(
        Source("GAL16V8\n" + line + "\nA B C D E F G H I GND\nNC NC NC NC NC NC NC NC X VCC\nX = A\n"),
        options);
    EXPECT_TRUE(fit.fits);
    std::string text;
    for (int byte = 0; byte < 8 && fit.fits; ++byte) {
      int value = 0;
      for (int bit = 0; bit < 8; ++bit) value = value * 2 + fit.fuses[2056 + 8 * byte + bit];
      text += static_cast<char>(value);
    }
    return text;
  };
  EXPECT_EQ(ues("DEC1", ""), std::string("DEC1\0\0\0\0", 8));
  EXPECT_EQ(ues("ABCDEFGHIJ", ""), "ABCDEFGH");
  EXPECT_EQ(ues("DEC1", "Z"), std::string("Z\0\0\0\0\0\0\0", 8));
}

TEST(Fit, PinNumbersOfASourceForAnotherPinCountAreLeftWithANote) {
  // CUPL's g16v8: pin 19 is an output there, an output on a 22V10 too, but pin 12 is its ground.
  const std::string text = "Name t; Device g16v8;\nPIN 2 = A;\nPIN 3 = B;\nPIN 19 = Y;\nY = A & B;\n";
  const TFitResult same = FitText(text, "ATF16V8B");
  ASSERT_TRUE(same.fits) << FitReport(same);
  EXPECT_EQ(same.outputs.front().pin, 19);
  const TFitResult other = FitText(text, "GAL22V10");
  ASSERT_TRUE(other.fits) << FitReport(other);
  ASSERT_EQ(other.notes.size(), 1u);
  EXPECT_EQ(other.notes.front(), "os números de pino do GAL16V8 ficam de fora: o GAL22V10 tem outra pinagem");
  EXPECT_EQ(other.outputs.front().pin, 23);
}
