// A JEDEC file read as real ones come, every field kept; checksums checked
// and reported, never a reason to refuse.

#include "fusemap/fusemap.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace prombin::fusemap {
namespace {

constexpr char kStx = '\x02';
constexpr std::size_t kMaxReadNotes = 100; // remarks kept; the rest counted
constexpr char kEtx = '\x03';

bool Delimiter(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\v'; }

// The value of a hex digit in either case, or -1, which callers also use as the test for "not a
// hex digit".
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Four upper-case digits filled from the right, so 0x7F gives "007F"; Run cuts the first two off
// to show a single byte.
std::string Hex4(std::uint16_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v = static_cast<std::uint16_t>(v >> 4))
    s[static_cast<std::size_t>(i)] = digits[v & 15];
  return s;
}

// A byte a text file does not hold (besides STX, ETX and the delimiters).
bool Binary(unsigned char c) {
  // Bytes from 0x80 up pass, so accented text in a header or note does not make the file binary.
  return (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v' && c != 0x02 &&
          c != 0x03) ||
         c == 0x7F;
}

// Reads one text once: Run finds the frame and the header, hands the fields one by one to Field,
// then lets Finish settle the fuses and Checksums compare the sums. Until Finish, fuses gather in
// fuses_ and given_, not in the map. Both ways out of Run move result_ away, so a reader cannot be
// used again.
class TReader {
public:
  explicit TReader(std::string_view text) : text_(text) {}

  TReadResult Run() {
    // Text before an STX is skipped and stays out of the header; with no STX, reading starts at
    // the first byte.
    std::size_t at = text_.find(kStx);
    if (at == std::string_view::npos) {
      at = 0;
    } else {
      map().stx = true;
      stx_ = at;
      ++at;
    }
    // Searched from after the STX. With no ETX, end is npos and is still passed to Checksums,
    // which returns on the etx flag before using it as an offset.
    std::size_t end = text_.find(kEtx, at);
    if (end != std::string_view::npos) map().etx = true;
    std::size_t stop = end == std::string_view::npos ? text_.size() : end;
    // Covers just the part to be read, so bytes before the STX or after the ETX cannot cause a
    // refusal.
    for (std::size_t i = at; i < stop; ++i) {
      if (Binary(static_cast<unsigned char>(text_[i]))) {
        Fail(i, "não é um arquivo JEDEC: byte 0x" + Hex4(static_cast<unsigned char>(text_[i])).substr(2) +
                    " de arquivo binário");
        return Failed();
      }
    }
    std::size_t star = text_.find('*', at);
    // A '*' beyond the ETX does not count as the end of the header.
    if (star == std::string_view::npos || star > stop) {
      FailWhole("não é um arquivo JEDEC: nenhum campo terminado por '*'");
      return Failed();
    }
    map().header = std::string(text_.substr(at, star - at));
    ReadDevice();
    at = star + 1;
    while (true) {
      while (at < stop && Delimiter(text_[at])) ++at;
      // Blanks between the last '*' and the end are no field, so they do not trip the truncation
      // fault below.
      if (at >= stop) break;
      std::size_t fieldEnd = text_.find('*', at);
      if (fieldEnd == std::string_view::npos || fieldEnd > stop) {
        Fail(at, std::string("campo ") + text_[at] + " sem '*' no fim: arquivo truncado");
        return Failed();
      }
      // "**": an empty field, as some writers end the last one.
      if (fieldEnd > at && !Field(at, text_.substr(at, fieldEnd - at))) return Failed();
      at = fieldEnd + 1;
    }
    // A file with neither STX nor ETX is taken as plain text without a frame and gets no remark;
    // an STX alone suggests a lost ending.
    if (!map().etx && map().stx) NoteWhole("sem ETX no fim: o arquivo pode estar truncado");
    // Has to come before Checksums: the fuse sum covers the final count with the F default filled
    // in, and both are settled here.
    if (!Finish()) return Failed();
    Checksums(end);
    if (notesPast_ > 0) NoteWhole("e mais " + std::to_string(notesPast_) + " notas como essas");
    result_.ok = true;
    return std::move(result_);
  }

private:
  TFuseMap& map() { return result_.map; }

  // Line and column of offset; offsets mostly grow, so the count goes on from the last one.
  std::pair<std::size_t, std::size_t> Where(std::size_t offset) {
    // Going back restarts from the top. Going forward costs only the new characters, which matters
    // because VField asks for a line per vector, and recounting from the start each time would
    // make long files quadratic.
    if (offset < whereOffset_) whereOffset_ = 0, whereLine_ = 1, whereColumn_ = 1;
    for (std::size_t i = whereOffset_; i < offset && i < text_.size(); ++i) {
      // CR LF is one break: the CR only moves the column and the LF after it starts the line. A CR
      // without an LF starts a line itself.
      if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= text_.size() || text_[i + 1] != '\n'))) {
        ++whereLine_;
        whereColumn_ = 1;
      } else {
        ++whereColumn_;
      }
    }
    whereOffset_ = std::max(whereOffset_, std::min(offset, text_.size()));
    return {whereLine_, whereColumn_};
  }

  // Returns false so that field readers can write "return Fail(...)"; Run then stops, and this is
  // the fault the caller sees.
  bool Fail(std::size_t offset, std::string message) {
    auto [line, column] = Where(offset);
    result_.fault = {line, column, std::move(message)};
    return false;
  }

  bool FailWhole(std::string message) {
    result_.fault = {0, 0, std::move(message)};
    return false;
  }

  TReadResult Failed() {
    result_.ok = false;
    return std::move(result_);
  }

  void Note(std::size_t offset, std::string message) {
    // Past the limit the remark is only counted, without working out its position, and Run adds a
    // single line with the count at the end.
    if (result_.notes.size() >= kMaxReadNotes) {
      ++notesPast_;
      return;
    }
    auto [line, column] = Where(offset);
    result_.notes.push_back({line, column, std::move(message)});
  }

  // Skips the limit of Note, so the remarks on checksums and missing fields still appear after a
  // hundred others.
  void NoteWhole(std::string message) { result_.notes.push_back({0, 0, std::move(message)}); }

  void ReadDevice() {
    const std::string& h = map().header;
    // The upper-case copy serves only the search. It has the same length as the header, so an
    // offset found in it is valid in h, from which the value is taken with its case kept.
    std::string upper(h);
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::size_t at = upper.find("DEVICE");
    if (at == std::string::npos) return;
    at += 6;
    while (at < h.size() && (h[at] == ':' || h[at] == '=' || h[at] == ' ' || h[at] == '\t')) ++at;
    std::size_t end = at;
    // The value stops at the first character that is not a letter, digit, '-' or '_', so "Device:
    // GAL16V8D-15LP" gives "GAL16V8D-15LP". Nothing after the separators leaves an empty name.
    while (end < h.size() &&
           (std::isalnum(static_cast<unsigned char>(h[end])) || h[end] == '-' || h[end] == '_'))
      ++end;
    map().device = h.substr(at, end - at);
  }

  // A decimal number from at in field (delimiters before it skipped); false when none.
  static bool Number(std::string_view field, std::size_t& at, long long& value) {
    while (at < field.size() && Delimiter(field[at])) ++at;
    std::size_t start = at;
    value = 0;
    while (at < field.size() && field[at] >= '0' && field[at] <= '9') {
      value = value * 10 + (field[at] - '0');
      // Clamped on each digit so that a long run of digits cannot overflow. The digits are still
      // consumed, and 2^40 lies far above the limits callers compare with, so the number is
      // refused or clamped there.
      if (value > 1LL << 40) value = 1LL << 40;
      ++at;
    }
    return at > start;
  }

  // Field must not be empty, since its first character picks the reader; Run guarantees this by
  // skipping "**". False means the fault is set and reading ends.
  bool Field(std::size_t offset, std::string_view field) {
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
    switch (kind) {
    case 'Q': return QField(offset, field);
    case 'F': return FField(offset, field);
    case 'L': return LField(offset, field);
    case 'K': return KField(offset, field);
    case 'C': return CField(offset, field);
    case 'G': return GField(offset, field);
    case 'N': return NField(field);
    case 'V': return VField(offset, field);
    default: break;
    }
    if (std::isalpha(static_cast<unsigned char>(kind))) {
      // Letters in this list are stored without a remark; other unread letters are stored with
      // one. A field that starts with something other than a letter is a fault.
      if (std::string_view("PDAJSRTXE").find(kind) == std::string_view::npos)
        Note(offset, std::string("campo desconhecido ") + kind + " mantido sem ser lido");
      if (map().otherFields.size() < kMaxNotes) map().otherFields.emplace_back(field);
      return true;
    }
    return Fail(offset, std::string("campo JEDEC inválido: começa por '") + field[0] + "'");
  }

  bool QField(std::size_t offset, std::string_view field) {
    if (field.size() < 2) return Fail(offset, "campo Q sem tipo (QF, QP ou QV)");
    char what = static_cast<char>(std::toupper(static_cast<unsigned char>(field[1])));
    std::size_t at = 2;
    long long n = 0;
    if (!Number(field, at, n)) return Fail(offset, std::string("Q") + what + " sem número");
    while (at < field.size() && Delimiter(field[at])) ++at;
    if (at != field.size()) return Fail(offset, std::string("Q") + what + ": texto após o número");
    if (what == 'F') {
      if (n <= 0 || n > kMaxFuses)
        return Fail(offset, "QF" + std::to_string(n) + ": fora de 1.." + std::to_string(kMaxFuses));
      // Repeating the same QF is accepted; two different values are a fault, because Finish sizes
      // the map by it.
      if (map().qf && *map().qf != n) return Fail(offset, "QF dado duas vezes com valores diferentes");
      map().qf = static_cast<int>(n);
    } else if (what == 'P') {
      // QP and QV are only recorded, so a huge number is clamped to fit an int instead of refused.
      map().qp = static_cast<int>(std::min<long long>(n, 1 << 20));
    } else if (what == 'V') {
      map().qv = static_cast<int>(std::min<long long>(n, 1 << 30));
    } else {
      Note(offset, std::string("campo Q") + what + " desconhecido, ignorado");
      if (map().otherFields.size() < kMaxNotes) map().otherFields.emplace_back(field);
    }
    return true;
  }

  bool FField(std::size_t offset, std::string_view field) {
    std::size_t at = 1;
    long long n = 0;
    if (!Number(field, at, n) || n > 1) return Fail(offset, "F deve ser 0 ou 1");
    // Just stored: Finish applies it to the fuses no field gave, so F may come before or after the
    // L fields. With several F fields the last one counts.
    map().defaultFuse = static_cast<int>(n);
    return true;
  }

  // fuses_ and given_ hold at least size fuses (growing by doubling).
  void Room(std::size_t size) {
    if (size <= fuses_.size()) return;
    // Doubling keeps a K field, which asks for room fuse by fuse, from reallocating each time. The
    // surplus is cut off in Finish.
    fuses_.resize(std::max(size, fuses_.size() * 2), 0);
    given_.resize(fuses_.size(), 0);
  }

  // Stores one fuse for KField, checking the limit before making room so that a large address
  // cannot cause a large allocation.
  bool Set(std::size_t offset, long long fuse, std::uint8_t value) {
    if (fuse >= kMaxFuses)
      return Fail(offset, "fusível " + std::to_string(fuse) + " além do maior aceito (" +
                              std::to_string(kMaxFuses - 1) + ")");
    auto n = static_cast<std::size_t>(fuse);
    Room(n + 1);
    // The counter moves only on a conflict, so the first five conflicting fuses are noted and
    // repeats with equal values pass in silence. LField shares the counter.
    if (given_[n] && fuses_[n] != value && ++twice_ <= 5)
      Note(offset,
           "fusível " + std::to_string(fuse) + " dado duas vezes com valores diferentes (vale o último)");
    fuses_[n] = value;
    given_[n] = 1;
    last_ = std::max(last_, fuse + 1);
    return true;
  }

  bool LField(std::size_t offset, std::string_view field) {
    std::size_t at = 1;
    long long fuse = 0;
    // The address takes every digit up to the first other character, so the fuses need a delimiter
    // before them: "L0000 1011" sets fuses 0 to 3, while "L00001011" is address 1011 with no fuses
    // and gets the remark below.
    if (!Number(field, at, fuse)) return Fail(offset, "campo L sem endereço");
    if (at < field.size() && !Delimiter(field[at]) && field[at] != '0' && field[at] != '1') {
      return Fail(offset, std::string("campo L: caractere '") + field[at] + "' no endereço");
    }
    // Checked and counted first, so the fuses go in by a tight loop (a map's whole text is L fields).
    long long count = 0;
    for (std::size_t i = at; i < field.size(); ++i) {
      char c = field[i];
      if (c == '0' || c == '1')
        ++count;
      else if (!Delimiter(c))
        return Fail(offset, std::string("campo L") + std::to_string(fuse) + ": caractere '" + c +
                                "' entre os fusíveis");
    }
    if (count == 0) {
      Note(offset, "campo L" + std::to_string(fuse) + " sem fusíveis");
      return true;
    }
    // Tested before Room allocates and before the narrowing cast. The sum cannot overflow, as
    // Number stops at 2^40. With a limit of 1048576, ten fuses from 1048570 end at 1048579 and are
    // refused.
    if (fuse + count > kMaxFuses) {
      return Fail(offset, "fusível " + std::to_string(fuse + count - 1) + " além do maior aceito (" +
                              std::to_string(kMaxFuses - 1) + ")");
    }
    Room(static_cast<std::size_t>(fuse + count));
    auto n = static_cast<std::size_t>(fuse);
    for (; at < field.size(); ++at) {
      char c = field[at];
      // What is skipped here can only be a delimiter, since the counting pass has already refused
      // the rest.
      if (c != '0' && c != '1') continue;
      auto v = static_cast<std::uint8_t>(c - '0');
      if (given_[n] && fuses_[n] != v && ++twice_ <= 5)
        Note(offset,
             "fusível " + std::to_string(n) + " dado duas vezes com valores diferentes (vale o último)");
      fuses_[n] = v;
      given_[n] = 1;
      ++n;
    }
    // One past the highest fuse seen, not the end of the latest field, because fields may come in
    // any order.
    last_ = std::max(last_, fuse + count);
    return true;
  }

  bool KField(std::size_t offset, std::string_view field) {
    std::size_t at = 1;
    long long fuse = 0;
    if (!Number(field, at, fuse)) return Fail(offset, "campo K sem endereço");
    for (; at < field.size(); ++at) {
      char c = field[at];
      if (Delimiter(c)) continue;
      int v = HexValue(c);
      if (v < 0)
        return Fail(offset, std::string("campo K") + std::to_string(fuse) + ": caractere '" + c +
                                "' não hexadecimal");
      // Each hex digit gives four fuses, most significant bit first: "K16 A" sets fuses 16 to 19
      // to 1, 0, 1, 0. A fault midway leaves earlier fuses set in fuses_, but they never reach the
      // map.
      for (int b = 3; b >= 0; --b)
        if (!Set(offset, fuse++, static_cast<std::uint8_t>((v >> b) & 1))) return false;
    }
    return true;
  }

  bool CField(std::size_t offset, std::string_view field) {
    std::string digits;
    for (char c : field.substr(1))
      if (!Delimiter(c)) digits += c;
    // Delimiters are already gone, so "C 12 34" reads as 1234. A malformed sum earns a remark and
    // leaves the state as it was, since a checksum is no reason to refuse the file.
    if (digits.size() != 4 ||
        std::any_of(digits.begin(), digits.end(), [](char c) { return HexValue(c) < 0; })) {
      Note(offset, "soma C malformada (\"" + digits.substr(0, 16) + "\"), não conferida");
      return true;
    }
    map().fuseChecksum.text = digits;
    map().fuseChecksum.stated = Parse4(digits);
    map().fuseChecksum.state = TChecksumState::csWrong; // settled in Checksums
    haveC_ = true;
    return true;
  }

  bool GField(std::size_t offset, std::string_view field) {
    std::size_t at = 1;
    long long n = 0;
    if (!Number(field, at, n) || n > 1) return Fail(offset, "G deve ser 0 ou 1");
    map().security = static_cast<int>(n);
    return true;
  }

  bool NField(std::string_view field) {
    while (!field.empty() && Delimiter(field.back())) field.remove_suffix(1);
    // Dropping the text past the limit does not stop the pin names in it from being read below.
    // The trimming above cannot empty the field, because Run starts fields at a non-delimiter.
    if (map().notes.size() >= kMaxNotes) {
      ++map().notesDropped;
    } else {
      map().notes.emplace_back(field);
    }
    // "NOTE PINS ..." is an N field whose text starts "OTE"; "N PINS ..." and "N NOTE PINS ..." too.
    std::string_view text = field.substr(1);
    // The leading N is already cut off, so "OTE" plus a delimiter completes the word NOTE. The
    // delimiter is required: "NOTES PINS" is not taken for it.
    if (text.size() >= 4 && std::toupper(static_cast<unsigned char>(text[0])) == 'O' &&
        std::toupper(static_cast<unsigned char>(text[1])) == 'T' &&
        std::toupper(static_cast<unsigned char>(text[2])) == 'E' && Delimiter(text[3])) {
      text.remove_prefix(3);
    }
    while (!text.empty() && Delimiter(text.front())) text.remove_prefix(1);
    PinNames(text);
    return true;
  }

  // "NOTE PINS name:pin name:pin ..." (also "PINS ...").
  void PinNames(std::string_view text) {
    // Consumes w, given in upper case, from the front of text if it stands there as a whole word
    // in any case, along with the delimiters after it; otherwise text stays untouched.
    auto word = [&](std::string_view w) {
      if (text.size() < w.size()) return false;
      for (std::size_t i = 0; i < w.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != w[i]) return false;
      if (text.size() > w.size() && !Delimiter(text[w.size()])) return false;
      text.remove_prefix(w.size());
      while (!text.empty() && Delimiter(text.front())) text.remove_prefix(1);
      return true;
    };
    // The result is ignored because this word is optional; PINS is not.
    word("NOTE");
    if (!word("PINS")) return;
    while (!text.empty()) {
      std::size_t end = 0;
      while (end < text.size() && !Delimiter(text[end])) ++end;
      std::string_view token = text.substr(0, end);
      text.remove_prefix(end);
      while (!text.empty() && Delimiter(text.front())) text.remove_prefix(1);
      // Splits at the last colon, so a name may itself hold one: "/OE:11" gives the name "/OE" and
      // pin 11. Tokens without a name or a usable number are passed over without a fault.
      std::size_t colon = token.rfind(':');
      if (colon == std::string_view::npos || colon == 0) continue;
      int pin = 0;
      auto digits = token.substr(colon + 1);
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pin);
      // The number must fill the rest of the token, so "A:12x" is skipped. The range is wider than
      // kMaxPins: a name may carry a pin the device does not have.
      if (ec != std::errc() || p != digits.data() + digits.size() || pin < 1 || pin > 99) continue;
      if (map().pinNames.size() < 256) map().pinNames.push_back({std::string(token.substr(0, colon)), pin});
    }
  }

  bool VField(std::size_t offset, std::string_view field) {
    std::size_t at = 1;
    long long n = 0;
    if (!Number(field, at, n)) return Fail(offset, "campo V sem número");
    TVector v;
    // Clamped to 2^30 so that it also fits where long has 32 bits.
    v.number = static_cast<long>(std::min<long long>(n, 1L << 30));
    v.line = Where(offset).first;
    // Joins a vector that is spaced out or broken over lines into one character per pin. Neither
    // the characters nor their count is compared with QP here.
    for (; at < field.size(); ++at)
      if (!Delimiter(field[at])) v.pins += field[at];
    if (map().vectors.size() >= kMaxVectors) {
      ++map().vectorsDropped;
    } else {
      map().vectors.push_back(std::move(v));
    }
    return true;
  }

  bool Finish() {
    // A stated QF decides the count; without it the count runs to the highest fuse given, so L
    // fields ending at fuse 2047 give 2048.
    long long count = map().qf ? *map().qf : last_;
    if (count == 0) return FailWhole("sem QF e sem campos L: nenhum fusível");
    if (map().qf && last_ > *map().qf) {
      long long first = *map().qf;
      // Looks for the first fuse given past QF to name it in the fault. One exists, because last_
      // exceeds QF and the fuse at last_ - 1 is marked as given.
      while (first < static_cast<long long>(given_.size()) && !given_[static_cast<std::size_t>(first)])
        ++first;
      return FailWhole("fusível " + std::to_string(first) + " além de QF" + std::to_string(*map().qf));
    }
    auto n = static_cast<std::size_t>(count);
    // Cuts the surplus left by doubling, or extends with zeros up to QF when the fields stop short
    // of it.
    fuses_.resize(n, 0);
    given_.resize(n, 0);
    std::size_t open = static_cast<std::size_t>(std::count(given_.begin(), given_.end(), 0));
    if (map().defaultFuse) {
      auto f = static_cast<std::uint8_t>(*map().defaultFuse);
      // Fills the gaps and leaves given at 0 for them, so the map still tells a stated fuse from a
      // default one.
      for (std::size_t i = 0; i < n; ++i)
        if (!given_[i]) fuses_[i] = f;
    } else if (open > 0) {
      NoteWhole("sem campo F: " + std::to_string(open) + " fusíveis que nenhum campo L dá lidos como 0");
    }
    if (!map().qf) NoteWhole("sem QF: " + std::to_string(n) + " fusíveis, contados até o último campo L");
    // Handed over only once the count is settled; fuses_ and given_ must not be used after this.
    map().fuses = std::move(fuses_);
    map().given = std::move(given_);
    return true;
  }

  static std::uint16_t Parse4(std::string_view digits) {
    std::uint16_t v = 0;
    // Callers must have checked the digits: the -1 HexValue returns for another character would
    // spoil the bits.
    for (char c : digits) v = static_cast<std::uint16_t>((v << 4) | HexValue(c));
    return v;
  }

  void Checksums(std::size_t etx) {
    auto& c = map().fuseChecksum;
    // Computed even when the file has no C field; the state then stays csAbsent.
    c.computed = FuseChecksum(map().fuses);
    if (haveC_) {
      c.state = c.stated == c.computed ? TChecksumState::csRight : TChecksumState::csWrong;
      if (c.state == TChecksumState::csWrong) {
        NoteWhole("soma dos fusíveis errada: o arquivo diz " + c.text + ", os fusíveis dão " +
                  Hex4(c.computed));
      }
    }
    auto& t = map().transmission;
    if (!map().etx) return;
    std::size_t at = etx + 1;
    std::string digits;
    while (at < text_.size() && digits.size() < 4 && HexValue(text_[at]) >= 0) digits += text_[at++];
    // The digits must follow the ETX directly. A line break there means no sum was stated, which
    // is not an error.
    if (digits.empty()) return;
    if (digits.size() != 4) {
      NoteWhole("soma de transmissão malformada após o ETX (\"" + digits + "\"), não conferida");
      return;
    }
    t.text = digits;
    t.stated = Parse4(digits);
    if (!map().stx) {
      NoteWhole("soma de transmissão sem STX: não conferida");
      return;
    }
    std::uint32_t sum = 0, crlf = 0, lf = 0;
    // The sum runs from the STX to the ETX with both included, in the low 7 bits of each byte. LFs
    // are counted on the way, with and without a CR before them, to recognise changed line ends
    // below.
    for (std::size_t i = stx_; i <= etx; ++i) {
      sum += static_cast<unsigned char>(text_[i]) & 0x7F;
      if (text_[i] == '\n') {
        if (i > stx_ && text_[i - 1] == '\r')
          ++crlf;
        else
          ++lf;
      }
    }
    t.computed = static_cast<std::uint16_t>(sum);
    // 0000 switches the check off, unless it is the sum itself (one text in 65536).
    if (t.stated == t.computed) {
      t.state = TChecksumState::csRight;
    } else if (t.stated == 0) {
      t.state = TChecksumState::csDisabled;
    } else if (crlf > 0 && t.stated == static_cast<std::uint16_t>(sum - 13 * crlf)) {
      // A CR is worth 13, so turning CR LF into LF lowers the sum by 13 per line: ten such lines
      // take 0x1234 to 0x11B2. The branch below adds the same amount for lone LFs.
      t.state = TChecksumState::csRightAsLf;
      NoteWhole("soma de transmissão certa se CR LF for lido como LF (o arquivo teve as quebras de linha "
                "trocadas)");
    } else if (lf > 0 && t.stated == static_cast<std::uint16_t>(sum + 13 * lf)) {
      t.state = TChecksumState::csRightAsCrLf;
      NoteWhole("soma de transmissão certa se LF for lido como CR LF (o arquivo teve as quebras de linha "
                "trocadas)");
    } else {
      t.state = TChecksumState::csWrong;
      NoteWhole("soma de transmissão errada: o arquivo diz " + t.text + ", o texto dá " + Hex4(t.computed));
    }
  }

  std::string_view text_;
  TReadResult result_;
  // Kept at the same length by Room: the value of each fuse so far, and whether an L or K field
  // gave it.
  std::vector<std::uint8_t> fuses_, given_;
  long long last_ = 0;
  std::size_t stx_ = 0;
  // Conflicts between repeated fuses, counted across L and K fields together.
  int twice_ = 0;
  std::size_t notesPast_ = 0;
  // Where's place in the text: the line and column belong to exactly this offset, so the three
  // must change together.
  std::size_t whereOffset_ = 0, whereLine_ = 1, whereColumn_ = 1;
  bool haveC_ = false;
};

} // namespace

// Fuse 0 is the lowest bit of the first byte and fuse 8 the lowest of the second, so fuses 1, 0, 1
// give 5. The sum wraps at 16 bits, and fuses left over after the last full byte count as a byte
// padded with zeros.
std::uint16_t FuseChecksum(std::span<const std::uint8_t> fuses) {
  std::uint16_t sum = 0;
  std::uint8_t byte = 0;
  for (std::size_t i = 0; i < fuses.size(); ++i) {
    if (fuses[i]) byte = static_cast<std::uint8_t>(byte | (1u << (i % 8)));
    if (i % 8 == 7) {
      sum = static_cast<std::uint16_t>(sum + byte);
      byte = 0;
    }
  }
  if (fuses.size() % 8) sum = static_cast<std::uint16_t>(sum + byte);
  return sum;
}

// Uses a fresh reader per call. The map holds copies of its strings, so text need not outlive the
// call.
TReadResult ReadJedec(std::string_view text) { return TReader(text).Run(); }

} // namespace prombin::fusemap
