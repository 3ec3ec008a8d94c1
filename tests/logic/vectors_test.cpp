// The vector reader: what a file in the simulator-input form holds (header,
// FIELD, ORDER, BASE, vectors, directives and their jumps), its faults with
// line and column as a table, their bound, and line ends of every kind.

#include "logic/vectors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace prombin::logic;
using TOp = TInstruction::TOp;

TVectorFile Read(const std::string& text) {
  TVectorsResult read = ReadVectors(text);
  EXPECT_TRUE(read.ok) << (read.faults.empty() ? std::string()
                                               : std::to_string(read.faults[0].line) + ":" +
                                                     std::to_string(read.faults[0].column) + ": " +
                                                     read.faults[0].message);
  return std::move(read.file);
}

std::vector<TOp> Ops(const TVectorFile& file) {
  std::vector<TOp> ops;
  for (const TInstruction& instruction : file.program) ops.push_back(instruction.op);
  return ops;
}

TEST(VectorReader, HeaderOrderBaseVectorsAndDirectives) {
  const TVectorFile file = Read(
      "Name     Counter;\n"
      "PartNo   00; Date 2026-01-01;\n"
      "Device   g22v10;\n"
      "/* the count as a field\n"
      "   of its own */\n"
      "FIELD cnt = [Q1..0];\n"
      "ORDER: clk, en, %2, \"n=\", cnt,\n"
      "       top;\n"
      "BASE: decimal;\n"
      "VECTORS:\n"
      "$MSG \"start\";\n"
      "C1 '3'H  // a comment\n"
      "$REPEAT 4;\n"
      "c 0 \"*\" *\n"
      "$FOR i = 5..2 :\n"
      "  C 1 \"X\" L\n"
      "$ENDF;\n");
  ASSERT_EQ(file.fields.size(), 1u);
  ASSERT_EQ(file.fields[0].members.size(), 2u);
  EXPECT_EQ(file.fields[0].members[0].text, "Q1");
  EXPECT_EQ(file.fields[0].members[1].text, "Q0");
  ASSERT_EQ(file.signals.size(), 4u);
  ASSERT_EQ(file.order.size(), 6u);
  EXPECT_EQ(file.order[2].kind, TOrderItem::TKind::okSpacing);
  EXPECT_EQ(file.order[2].spaces, 2);
  EXPECT_EQ(file.order[3].kind, TOrderItem::TKind::okText);
  EXPECT_EQ(file.order[3].name.text, "n=");
  EXPECT_EQ(file.order[file.signals[3]].name.text, "top");
  EXPECT_EQ(file.order[file.signals[3]].name.line, 8u);
  EXPECT_EQ(file.base, 10);

  ASSERT_EQ(file.vectors.size(), 3u);
  EXPECT_EQ(file.vectors[0].line, 12u);
  EXPECT_EQ(file.vectors[1].line, 14u);
  EXPECT_EQ(file.vectors[2].line, 16u);
  // Values need no blanks between them; lower case is read as upper case.
  const TVectorValue* first = &file.values[file.vectors[0].first];
  EXPECT_EQ(first[0].symbol, 'C');
  EXPECT_EQ(first[1].symbol, '1');
  EXPECT_EQ(first[2].symbol, '\'');
  EXPECT_EQ(first[2].column, 4u);
  EXPECT_EQ(file.quoted[first[2].index].value, 3u);
  EXPECT_EQ(file.quoted[first[2].index].text, "'3'");
  EXPECT_EQ(first[3].symbol, 'H');
  EXPECT_EQ(file.values[file.vectors[1].first].symbol, 'C');
  EXPECT_EQ(file.quoted[file.values[file.vectors[1].first + 2].index].whole, '*');
  EXPECT_EQ(file.quoted[file.values[file.vectors[2].first + 2].index].whole, 'X');

  EXPECT_EQ(Ops(file), (std::vector<TOp>{TOp::opMessage, TOp::opVector, TOp::opRepeat, TOp::opVector,
                                         TOp::opFor, TOp::opVector, TOp::opEndFor}));
  ASSERT_EQ(file.messages.size(), 1u);
  EXPECT_EQ(file.messages[0], "start");
  EXPECT_EQ(file.program[2].arg, 4u);
  EXPECT_EQ(file.program[4].arg, 4u); // 5 down to 2
  EXPECT_EQ(file.program[4].jump, 7u);
  EXPECT_EQ(file.program[6].jump, 5u);
  EXPECT_EQ(file.program[4].line, 15u);
}

TEST(VectorReader, QuotedValuesInEveryBase) {
  struct TCase {
    const char* base;
    const char* value;
    std::uint64_t bits;
    std::uint64_t unknown;
    std::uint64_t floating = 0;
    std::uint64_t ignored = 0;
  };
  const TCase cases[] = {
      {"hex", "5A", 0x5A, 0},     {"hex", "X5", 0x05, 0xF0},   {"hex", "0", 0, 0},
      {"octal", "7X", 070, 07},   {"binary", "1X01", 0x9, 0x4}, {"decimal", "255", 255, 0},
      {"hex", "FFFFFFFF", 0xFFFFFFFF, 0}, {"hex", "ZZ", 0, 0, 0xFF, 0}, {"binary", "*1Z", 0x2, 0, 0x1, 0x4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " " + c.value);
    const TVectorFile file = Read(std::string("ORDER: f;\nBASE: ") + c.base + ";\nVECTORS:\n'" +
                                  c.value + "'\n");
    ASSERT_EQ(file.quoted.size(), 1u);
    EXPECT_EQ(file.quoted[0].value, c.bits);
    EXPECT_EQ(file.quoted[0].unknown, c.unknown);
    EXPECT_EQ(file.quoted[0].floating, c.floating);
    EXPECT_EQ(file.quoted[0].ignored, c.ignored);
  }
}

TEST(VectorReader, BlocksJumpPastEachOther) {
  const TVectorFile file = Read(
      "ORDER: a;\nVECTORS:\n"
      "$DO :\n"            // 0
      "0\n"                // 1
      "$UNTIL a = H;\n"    // 2
      "$WHILE a # '1' :\n" // 3
      "1\n"                // 4
      "$ENDW;\n"           // 5
      "$IF a = L :\n"      // 6
      "0\n"                // 7
      "$ELSE :\n"          // 8
      "1\n"                // 9
      "$ENDIF;\n"          // 10
      "$IF a < '1'\n"      // 11
      "$ENDIF\n"           // 12
      "$SIMOFF;\n$SIMON;\n$EXIT \"done\";\n");
  const std::vector<TInstruction>& p = file.program;
  ASSERT_EQ(p.size(), 16u);
  EXPECT_EQ(p[2].op, TOp::opUntil);
  EXPECT_EQ(p[2].jump, 1u);
  EXPECT_EQ(p[3].jump, 6u);
  EXPECT_EQ(p[5].jump, 3u);
  EXPECT_EQ(p[6].jump, 9u);
  EXPECT_EQ(p[8].jump, 11u);
  EXPECT_EQ(p[11].jump, 13u);
  EXPECT_EQ(p[15].op, TOp::opExit);
  ASSERT_EQ(file.conditions.size(), 4u);
  EXPECT_EQ(file.conditions[1].op, '#');
  EXPECT_EQ(file.conditions[1].value.value, 1u);
  EXPECT_EQ(file.conditions[3].op, '<');
}

TEST(VectorReader, FaultsNameLineAndColumn) {
  struct TCase {
    const char* text;
    std::size_t line;
    std::size_t column;
    const char* message; // a part of it
  };
  const std::string longLine = "ORDER: a;\nVECTORS:\n" + std::string(kMaxLineLength + 1, '0') + "\n";
  std::string deep = "ORDER: a;\nVECTORS:\n";
  for (std::size_t i = 0; i <= kMaxBlockNesting; ++i) deep += "$DO:\n";
  for (std::size_t i = 0; i <= kMaxBlockNesting; ++i) deep += "$UNTIL a = H;\n";
  const TCase cases[] = {
      {"VECTORS:\n", 0, 0, "falta ORDER: antes de VECTORS:"},
      {"ORDER: a;\n", 0, 0, "falta VECTORS:"},
      {"ORDER: a;\nOPTIONS: x;\nVECTORS:\n", 2, 1, "instrução desconhecida: OPTIONS"},
      {"ORDER a;\nVECTORS:\n", 1, 7, "falta ':' depois de ORDER"},
      {"ORDER: ;\nVECTORS:\n", 1, 1, "ORDER não dá nenhum nome"},
      {"ORDER: a, b, a;\nVECTORS:\n", 1, 14, "a aparece duas vezes em ORDER"},
      {"ORDER: a, 3;\nVECTORS:\n", 1, 11, "esperava um nome"},
      {"ORDER: a, %;\nVECTORS:\n", 1, 11, "%n pede um número"},
      {"ORDER: a\nVECTORS:\n0\n", 2, 1, "falta ';' no fim de ORDER"},
      {"ORDER: a;\nBASE: ternary;\nVECTORS:\n", 2, 7, "BASE aceita hex"},
      {"FIELD f = [A3..B0];\nORDER: f;\nVECTORS:\n", 1, 16, "o intervalo termina noutro nome"},
      {"FIELD f = [A40..0];\nORDER: f;\nVECTORS:\n", 1, 12, "campo largo demais"},
      {"FIELD f = A3;\nORDER: f;\nVECTORS:\n", 1, 11, "lista entre colchetes"},
      {"ORDER: a, b;\nVECTORS:\n0 Q\n", 3, 3, "valor inválido: 'Q'"},
      {"ORDER: a, b;\nVECTORS:\n0 \x07\n", 3, 3, "valor inválido: o byte 0x07"},
      {"ORDER: f;\nVECTORS:\n'1g'\n", 3, 1, "dígito inválido na base 16: 'g'"},
      {"ORDER: f;\nBASE: octal;\nVECTORS:\n'18'\n", 4, 1, "dígito inválido na base 8: '8'"},
      {"ORDER: a;\nVECTORS:\nR\n", 3, 1, "R (valor ao acaso) não é suportado"},
      {"ORDER: a;\nVECTORS:\n0 1\n", 3, 3, "valor a mais: ORDER dá 1 nome"},
      {"ORDER: a, b, c;\nVECTORS:\n0 1\n", 3, 4, "faltam valores: 2 de 3"},
      {"ORDER: f;\nVECTORS:\n'5\n", 3, 1, "valor sem aspas de fechamento"},
      {"ORDER: f;\nBASE: binary;\nVECTORS:\n'102'\n", 4, 1, "dígito inválido na base 2: '2'"},
      {"ORDER: f;\nVECTORS:\n'1FFFFFFFF'\n", 3, 1, "valor grande demais"},
      {"ORDER: f;\nBASE: decimal;\nVECTORS:\n'1X'\n", 4, 1, "em base decimal X só vale sozinho"},
      {"ORDER: f;\nBASE: decimal;\nVECTORS:\n\"Z1\"\n", 4, 1, "em base decimal Z só vale sozinho"},
      {"ORDER: f;\nVECTORS:\n''\n", 3, 1, "valor vazio"},
      {"ORDER: a;\nVECTORS:\n$REPEAT;\n0\n", 3, 8, "$REPEAT pede um número"},
      {"ORDER: a;\nVECTORS:\n$REPEAT 1000001;\n0\n", 3, 9, "$REPEAT pede um número"},
      {"ORDER: a;\nVECTORS:\n0\n$REPEAT 2;\n", 4, 1, "$REPEAT pede um vetor logo depois"},
      {"ORDER: a;\nVECTORS:\n$REPEAT 2;\n$MSG \"x\";\n0\n", 3, 1, "$REPEAT pede um vetor logo depois"},
      {"ORDER: a;\nVECTORS:\n$FOR i = 1..3:\n0\n", 3, 1, "$FOR sem $ENDF"},
      {"ORDER: a;\nVECTORS:\n$ENDF;\n", 3, 1, "$ENDF sem $FOR"},
      {"ORDER: a;\nVECTORS:\n$FOR i = 1..3:\n$ENDW;\n$ENDF;\n", 4, 1, "$ENDW sem $WHILE (o $FOR da linha 3"},
      {"ORDER: a;\nVECTORS:\n$IF a = H:\n$ELSE:\n$ELSE:\n$ENDIF;\n", 5, 1, "segundo $ELSE"},
      {"ORDER: a;\nVECTORS:\n$FOR i = 1..2:\n$FOR i = 1..2:\n$ENDF;\n$ENDF;\n", 4, 1,
       "a variável i já está em uso"},
      {"ORDER: a;\nVECTORS:\n$FOR i = 1.3:\n$ENDF;\n", 3, 11, "falta '..' em $FOR"},
      {"ORDER: a;\nVECTORS:\n$FOO;\n", 3, 1, "diretiva desconhecida: $FOO"},
      {"ORDER: a;\nVECTORS:\n$SET a = 1;\n", 3, 1, "$SET não é suportado"},
      {"ORDER: a;\nVAR v = a;\nVECTORS:\n", 2, 1, "VAR não é suportado"},
      {"ORDER: a;\nVECTORS:\n$MSG \"x\" 0\n", 3, 10, "texto a mais depois da diretiva"},
      {"ORDER: a;\nVECTORS:\n$MSG x;\n", 3, 6, "$MSG pede um texto entre aspas"},
      // Columns count characters, in comments and texts alike.
      {"ORDER: a;\nVECTORS:\n$MSG \"ação\"; 0\n", 3, 14, "texto a mais depois da diretiva"},
      {"ORDER: a;\nVECTORS:\n/* é */ Q\n", 3, 9, "valor inválido: 'Q'"},
      {"ORDER: a;\n/* ç */ /* never closed\nVECTORS:\n", 2, 9, "comentário sem fim"},
      {"ORDER: a;\nVECTORS:\n$WHILE a ! H:\n$ENDW;\n", 3, 10, "a condição pede um operador"},
      {"ORDER: a;\nVECTORS:\n$IF a < H:\n$ENDIF;\n", 3, 9, "< e > comparam um campo"},
      {"ORDER: a;\nVECTORS:\n$IF a = 'X':\n$ENDIF;\n", 3, 9, "a condição compara com um número"},
      {"ORDER: a; /* never closed\nVECTORS:\n", 1, 11, "comentário sem fim"},
      {longLine.c_str(), 3, kMaxLineLength + 1, "linha longa demais"},
      {deep.c_str(), kMaxBlockNesting + 3, 1, "blocos demais um dentro do outro"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.text).substr(0, 80));
    const TVectorsResult read = ReadVectors(c.text);
    ASSERT_FALSE(read.ok);
    ASSERT_FALSE(read.faults.empty());
    const TFault& fault = read.faults.front();
    EXPECT_EQ(fault.line, c.line);
    EXPECT_EQ(fault.column, c.column);
    EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;
  }
}

TEST(VectorReader, EveryFaultListedBoundedAndInOrder) {
  std::string text = "ORDER: a;\nVECTORS:\n";
  for (int i = 0; i < 1000; ++i) text += "Q\n";
  text += "$FOR i = 1..2:\n"; // unclosed: reported at its own line, after the vectors before it
  const TVectorsResult read = ReadVectors(text);
  ASSERT_FALSE(read.ok);
  EXPECT_EQ(read.faultCount, 1001u);
  ASSERT_EQ(read.faults.size(), kMaxFaults);
  for (std::size_t i = 0; i < read.faults.size(); ++i) EXPECT_EQ(read.faults[i].line, i + 3);
  // A faulty line is skipped and the rest still read: faults of later lines follow.
  const TVectorsResult two = ReadVectors("ORDER: a, b;\nVECTORS:\n0 Q\n$FOO;\n0 1\n0\n");
  ASSERT_EQ(two.faults.size(), 3u);
  EXPECT_EQ(two.faults[0].line, 3u);
  EXPECT_EQ(two.faults[1].line, 4u);
  EXPECT_EQ(two.faults[2].line, 6u);
}

TEST(VectorReader, NoMoreVectorsThanOneRunSimulates) {
  std::string text = "ORDER: a;\nVECTORS:\n";
  for (std::uint32_t i = 0; i <= kMaxRunVectors; ++i) text += "0\n";
  const TVectorsResult read = ReadVectors(text);
  ASSERT_EQ(read.faultCount, 1u);
  EXPECT_EQ(read.faults[0].line, kMaxRunVectors + 3);
  EXPECT_NE(read.faults[0].message.find("mais de 1000000 vetores no arquivo"), std::string::npos);
}

TEST(VectorReader, LineEndsOfEveryKindAndCommentsKeepLineNumbers) {
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end == "\r" ? "CR" : end == "\n" ? "LF" : "CR LF");
    const TVectorFile file = Read("ORDER: a, y;" + end + "VECTORS:" + end + "/* two" + end +
                                  "lines */ 0 H" + end + end + "1 L // z" + end);
    ASSERT_EQ(file.vectors.size(), 2u);
    EXPECT_EQ(file.vectors[0].line, 4u);
    EXPECT_EQ(file.vectors[1].line, 6u);
    EXPECT_EQ(file.values[file.vectors[0].first].column, 10u);
  }
}

} // namespace
