// An equation reads the same however it is split over lines, wherever its
// language lets a line end inside it: GALasm and our descriptions after an
// operator or '=', before a binary operator and inside parentheses; CUPL,
// whose statements end at ';', anywhere between tokens. Equations that read
// another output or an intermediate are read a second time from their text,
// the place where a continuation line was once lost.

#include "logic/logic.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace prombin::logic;

std::optional<TChipShape> NoCatalogue(std::string_view) { return std::nullopt; }

std::string Messages(const std::vector<TFault>& list) {
  std::string text;
  for (const TFault& item : list) {
    text += std::to_string(item.line) + ":" + std::to_string(item.column) + ": " + item.message + "\n";
  }
  return text;
}

std::vector<std::uint8_t> ImageOf(const std::string& text) {
  const TReadResult read = ReadDescription(text, {}, &NoCatalogue);
  EXPECT_TRUE(read.ok) << Messages(read.faults);
  return BuildImage(read.logic, 0x00).image;
}

// A GAL whose Y reads X: A B C on pins 1-3, X and Y on 13 and 14 (data bits 0 and 1).
// /X = A: X = !A. Y = !(C * /X + B) = !(C * A + B), so by address CBA:
// 000 X1 Y1: 03, 001 X0 Y1: 02, 010 X1 Y0: 01, 011: 00, 100: 03, 101 X0 Y0: 00, 110: 01, 111: 00.
TEST(LogicContinuation, GalasmLinesAfterAnEquationThatReadsAnotherOutput) {
  const std::string layout = "GAL16V8\nT\nA B C NC NC NC NC NC NC GND\nNC NC X Y NC NC NC NC NC VCC\n";
  const std::vector<std::uint8_t> meant{0x03, 0x02, 0x01, 0x00, 0x03, 0x00, 0x01, 0x00};
  const char* equations[] = {
      "/X = A\n/Y = C * /X\n + B\nDESCRIPTION\n",   // the operator opens the next line
      "/X = A\n/Y = C * /X +\n B\nDESCRIPTION\n",   // or ends this one
      "/Y = C * /X\n + B\n/X = A\nDESCRIPTION\n",   // the output read is defined later
      "/X = A\n/Y = C *\n\n /X ; a comment\n   + B\n", // a blank line, a comment between
      "/X = A\n/Y = C * /X + B\n",                  // one line, as it always read
  };
  for (const char* text : equations) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ImageOf(layout + text), meant);
  }
}

// Read again, an equation sees the $DEFINEs of its place, not later ones: K is
// a pin here, and B only from the $DEFINE on. Y = K & X = K & A on bit 0, X = A
// on bit 1, lines A B K: A and K set at 5 and 7.
TEST(LogicContinuation, AnEquationReadAgainKeepsTheDefinesOfItsPlace) {
  EXPECT_EQ(ImageOf("Name T;\nPIN 1 = A; PIN 2 = B; PIN 3 = K;\nPIN 19 = X; PIN 18 = Y;\n"
                    "X = A;\nY = K & X # B & A & K;\n$DEFINE K B\n"),
            (std::vector<std::uint8_t>{0x00, 0x02, 0x00, 0x02, 0x00, 0x03, 0x00, 0x03}));
}

// A random expression over A..D and one more name (another output, or an
// intermediate), kept as a tree to evaluate and as tokens to write.
struct TNode {
  enum TKind { kName, kNot, kAnd, kOr, kXor } kind = kName;
  int name = 0; // kName: 0..3 for A..D, 4 for the other equation's name
  std::unique_ptr<TNode> left, right;
};

std::unique_ptr<TNode> Random(std::mt19937& random, int depth, bool other) {
  auto node = std::make_unique<TNode>();
  const int pick = static_cast<int>(random() % (depth == 0 ? 1 : 5));
  node->kind = static_cast<TNode::TKind>(pick);
  if (node->kind == TNode::kName) {
    node->name = static_cast<int>(random() % (other ? 5 : 4));
    return node;
  }
  node->left = Random(random, depth - 1, other);
  if (node->kind != TNode::kNot) node->right = Random(random, depth - 1, other);
  return node;
}

bool ReadsOther(const TNode& node) {
  if (node.kind == TNode::kName) return node.name == 4;
  return ReadsOther(*node.left) || (node.right && ReadsOther(*node.right));
}

bool Value(const TNode& node, unsigned inputs, bool other) {
  switch (node.kind) {
  case TNode::kName: return node.name == 4 ? other : ((inputs >> node.name) & 1) != 0;
  case TNode::kNot: return !Value(*node.left, inputs, other);
  case TNode::kAnd: return Value(*node.left, inputs, other) && Value(*node.right, inputs, other);
  case TNode::kOr: return Value(*node.left, inputs, other) || Value(*node.right, inputs, other);
  case TNode::kXor: return Value(*node.left, inputs, other) != Value(*node.right, inputs, other);
  }
  return false;
}

enum class TLanguage { kGalasm, kCupl, kOurs };

// Binding strength, as every reader here reads it: NOT, AND, OR, XOR.
int Strength(TNode::TKind kind) {
  switch (kind) {
  case TNode::kName: case TNode::kNot: return 4;
  case TNode::kAnd: return 3;
  case TNode::kOr: return 2;
  case TNode::kXor: return 1;
  }
  return 0;
}

void Tokens(const TNode& node, TLanguage language, const char* other, std::vector<std::string>& out) {
  const bool cupl = language == TLanguage::kCupl;
  const auto operand = [&](const TNode& child, int strength) {
    const bool open = Strength(child.kind) < strength;
    if (open) out.emplace_back("(");
    Tokens(child, language, other, out);
    if (open) out.emplace_back(")");
  };
  switch (node.kind) {
  case TNode::kName:
    out.emplace_back(node.name == 4 ? other : std::string(1, static_cast<char>('A' + node.name)));
    return;
  case TNode::kNot:
    out.emplace_back(cupl ? "!" : "/");
    operand(*node.left, 4);
    return;
  default:
    operand(*node.left, Strength(node.kind));
    out.emplace_back(node.kind == TNode::kAnd ? (cupl ? "&" : "*")
                     : node.kind == TNode::kOr ? (cupl ? "#" : "+")
                                               : "$");
    // A right operand of the same strength in parentheses: "A $ (B $ C)" as written.
    operand(*node.right, Strength(node.kind) + 1);
  }
}

bool IsBinary(const std::string& token) {
  return token == "*" || token == "+" || token == "&" || token == "#" || token == "$";
}

// Where a line may end between tokens i and i+1 of an equation ("NAME = ...").
std::vector<std::size_t> Gaps(const std::vector<std::string>& tokens, TLanguage language) {
  std::vector<std::size_t> gaps;
  int depth = 0;
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (tokens[i] == "(") ++depth;
    if (tokens[i] == ")") --depth;
    const bool opens = tokens[i] == "=" || tokens[i] == "/" || tokens[i] == "!" || IsBinary(tokens[i]);
    if (language == TLanguage::kCupl || depth > 0 || opens || IsBinary(tokens[i + 1])) {
      gaps.push_back(i);
    }
  }
  return gaps;
}

// The equation's tokens with a line end at each gap in breaks (a comment
// before some, blanks or a blank line after some).
std::string Written(const std::vector<std::string>& tokens, const std::vector<bool>& breaks,
                    TLanguage language, std::mt19937& random) {
  std::string text;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    text += tokens[i];
    if (i + 1 == tokens.size()) break;
    if (!breaks[i]) {
      text += ' ';
      continue;
    }
    if (random() % 3 == 0) text += language == TLanguage::kCupl ? " /* on */" : " ; on";
    text += random() % 4 == 0 ? "\n\n" : "\n";
    text += std::string(random() % 3, ' ');
  }
  return text + (language == TLanguage::kCupl ? ";\n" : "\n");
}

struct TPair {
  std::vector<std::string> first, second; // "X = ..." (or "T = ..."), "Y = ... X ..."
  std::unique_ptr<TNode> firstTree, secondTree;
  bool firstLow = false, secondLow = false; // "/X = ...": X is low where it holds
};

std::vector<std::string> Equation(const char* target, bool low, const TNode& tree, TLanguage language,
                                  const char* other) {
  std::vector<std::string> tokens;
  if (low) tokens.emplace_back("/");
  tokens.emplace_back(target);
  tokens.emplace_back("=");
  Tokens(tree, language, other, tokens);
  return tokens;
}

TEST(LogicContinuation, AnEquationReadsTheSameSplitAnywhereALineMayEnd) {
  std::mt19937 random(35);
  for (const TLanguage language : {TLanguage::kGalasm, TLanguage::kCupl, TLanguage::kOurs}) {
    // Ours reads no data bit as an input: its other name is an intermediate.
    const char* other = language == TLanguage::kOurs ? "T" : "X";
    const std::string head = language == TLanguage::kGalasm
                                 ? "GAL16V8\nSIG ; a signature\nA B C D NC NC NC NC NC GND\n"
                                   "NC NC NC NC NC NC NC Y X VCC\n"
                             : language == TLanguage::kCupl
                                 ? "Name T;\nPIN [1..4] = [A, B, C, D];\nPIN 19 = X; PIN 18 = Y;\n"
                                 : "ADDRESS A B C D\nDATA Y\n";
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      TPair pair;
      pair.firstTree = Random(random, 3, false);
      // Y reads the other name: its equation is then read a second time.
      do {
        pair.secondTree = Random(random, 3, true);
      } while (!ReadsOther(*pair.secondTree));
      // CUPL and ours read "/X =" too; GALasm's own form, the one tested on all.
      pair.firstLow = language == TLanguage::kGalasm && random() % 2 == 0;
      pair.secondLow = language == TLanguage::kGalasm && random() % 2 == 0;
      pair.first = Equation(other, pair.firstLow, *pair.firstTree, language, other);
      pair.second = Equation("Y", pair.secondLow, *pair.secondTree, language, other);
      const bool otherFirst = random() % 2 == 0;

      // What the equations mean, by address (A bit 0 of the inputs).
      std::vector<int> meantX(16), meantY(16);
      for (unsigned inputs = 0; inputs < 16; ++inputs) {
        const bool x = Value(*pair.firstTree, inputs, false) != pair.firstLow;
        meantX[inputs] = x;
        meantY[inputs] = Value(*pair.secondTree, inputs, x) != pair.secondLow;
      }

      // One line each; every gap alone; all at once; a random half.
      const std::vector<std::size_t> gapsFirst = Gaps(pair.first, language);
      const std::vector<std::size_t> gapsSecond = Gaps(pair.second, language);
      std::vector<std::pair<std::vector<bool>, std::vector<bool>>> splits;
      const std::vector<bool> none1(pair.first.size(), false), none2(pair.second.size(), false);
      splits.emplace_back(none1, none2);
      for (const std::size_t gap : gapsSecond) {
        splits.emplace_back(none1, none2);
        splits.back().second[gap] = true;
      }
      for (const std::size_t gap : gapsFirst) {
        splits.emplace_back(none1, none2);
        splits.back().first[gap] = true;
      }
      splits.emplace_back(none1, none2);
      for (const std::size_t gap : gapsFirst) splits.back().first[gap] = true;
      for (const std::size_t gap : gapsSecond) splits.back().second[gap] = true;
      splits.emplace_back(none1, none2);
      for (const std::size_t gap : gapsFirst) splits.back().first[gap] = random() % 2 == 0;
      for (const std::size_t gap : gapsSecond) splits.back().second[gap] = random() % 2 == 0;

      for (const auto& [breaksFirst, breaksSecond] : splits) {
        const std::string first = Written(pair.first, breaksFirst, language, random);
        const std::string second = Written(pair.second, breaksSecond, language, random);
        const std::string text = head + (otherFirst ? first + second : second + first);
        SCOPED_TRACE(text);
        const TReadResult read = ReadDescription(text, {}, &NoCatalogue);
        ASSERT_TRUE(read.ok) << Messages(read.faults);
        const TImageResult image = BuildImage(read.logic, 0x00);
        ASSERT_TRUE(image.ok);
        const TNames& names = read.logic.names;
        // The lines the reader kept (those the equations read), each by its name.
        for (std::size_t address = 0; address < image.image.size(); ++address) {
          unsigned inputs = 0;
          for (std::size_t line = 0; line < names.address.size(); ++line) {
            const char letter = names.address[line].at(0);
            if ((address >> line) & 1) inputs |= 1u << (letter - 'A');
          }
          // Inputs no line carries are read by no equation: any value gives the same.
          for (std::size_t bit = 0; bit < names.data.size(); ++bit) {
            const int got = (image.image[address] >> bit) & 1;
            if (names.data[bit] == "Y") {
              ASSERT_EQ(got, meantY[inputs]) << "Y at " << address;
            } else if (names.data[bit] == "X") {
              ASSERT_EQ(got, meantX[inputs]) << "X at " << address;
            }
          }
        }
      }
    }
  }
}

} // namespace
