// The one door for every text: a description or a PLA read and resolved into
// bits, or a description's names alone.

#include "logic/description/include.h"
#include "logic/description/parse.h"
#include "logic/logic.h"
#include "logic/microcode/block.h"
#include "logic/model/program.h"
#include "logic/resolve/machines.h"
#include "logic/resolve/resolve.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace prombin::logic {

using namespace detail;

namespace {

// A text saved as UTF-16 (its BOM FF FE or FE FF first) in UTF-8, as every
// reader here reads; false when it has no such BOM or is no UTF-16 (odd bytes,
// a lone surrogate).
bool FromUtf16(std::string_view text, std::string& utf8, bool& valid) {
  valid = true;
  if (text.size() < 2) return false;
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const bool little = byte(0) == 0xFF && byte(1) == 0xFE;
  if (!little && !(byte(0) == 0xFE && byte(1) == 0xFF)) return false;
  valid = text.size() % 2 == 0;
  const auto unit = [&](std::size_t at) -> std::uint32_t {
    return little ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1);
  };
  for (std::size_t at = 2; valid && at + 1 < text.size(); at += 2) {
    std::uint32_t code = unit(at);
    if (code >= 0xD800 && code < 0xDC00 && at + 3 < text.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (code >= 0xD800 && code < 0xE000) {
      valid = false;
      break;
    }
    if (code < 0x80) {
      utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
      utf8 += static_cast<char>(0xC0 | code >> 6);
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      utf8 += static_cast<char>(0xE0 | code >> 12);
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | code >> 18);
      utf8 += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return true;
}

// Faults and notes of a text with included files at their files' places,
// with $INCLUDE's own faults: the text's own first, each file's in line order.
void IncludedPlaces(const TIncluded& whole, TReadResult& result) {
  for (TFault& note : result.notes) TraceBack(whole, note);
  for (TFault& fault : result.faults) TraceBack(whole, fault);
  result.faults.insert(result.faults.end(), whole.faults.begin(), whole.faults.end());
  result.faultCount += whole.faults.size();
  const auto key = [](const TFault& f) {
    return std::tuple(!f.file.empty(), f.file, f.line == 0, f.line, f.column);
  };
  std::stable_sort(result.faults.begin(), result.faults.end(),
                   [&](const TFault& a, const TFault& b) { return key(a) < key(b); });
  std::stable_sort(result.notes.begin(), result.notes.end(),
                   [&](const TFault& a, const TFault& b) { return key(a) < key(b); });
  if (result.chipLine) {
    TFault place{result.chipLine->line, result.chipLine->column, {}};
    TraceBack(whole, place);
    if (place.file.empty()) {
      result.chipLine->line = place.line;
    } else {
      result.chipLine.reset(); // a CHIP line of an included file: no place in the text to offer
    }
  }
}

} // namespace

TReadResult ReadDescription(std::string_view source, const std::optional<TChipShape>& device,
                            const TChipLookup& lookup, const TNames* names,
                            const TIncludes* includes) {
  TReadResult result;
  // UTF-16 (Windows' "Unicode" text) read as its UTF-8, with a note.
  std::string utf8;
  bool valid = true;
  const bool wide = FromUtf16(source, utf8, valid);
  if (wide && !valid) {
    result.fault = {0, 0, "o texto está em UTF-16 (seu BOM o diz), mas não é UTF-16 válido"};
    result.faults = {result.fault};
    result.faultCount = 1;
    return result;
  }
  if (wide) source = utf8;
  TIncluded whole;
  const bool included = ExpandIncludes(source, includes, whole);
  const std::string_view text = included ? std::string_view(whole.text) : source;
  TParsed parsed;
  TFaults faults;
  (void)ParseText(text, parsed, faults);
  result.notes = std::move(parsed.notes);
  if (const std::optional<TName>& part = parsed.chip ? parsed.chip : parsed.device;
      part && (parsed.chip || (lookup && lookup(part->text)))) {
    result.chipLine = TChipLine{part->where.line, part->where.column, part->text};
  }
  TResolution resolution(text, parsed, result, faults);
  if (ResolveLines(resolution, device, lookup, names)) {
    ResolveEquations(resolution);
    ResolveMachines(resolution);
  }
  ResolveMicrocode(parsed, result, faults);
  std::stable_sort(result.notes.begin(), result.notes.end(), [](const TFault& a, const TFault& b) {
    return std::pair(a.line, a.column) < std::pair(b.line, b.column);
  });
  result.faultCount = faults.Count();
  result.faults = faults.Take();
  if (included) IncludedPlaces(whole, result);
  if (wide) result.notes.insert(result.notes.begin(), TFault{0, 0, "o texto está em UTF-16: lido como UTF-8"});
  if (!result.faults.empty()) {
    if (std::string taken = TakenFor(text); !taken.empty()) {
      result.notes.insert(result.notes.begin(), TFault{0, 0, std::move(taken)});
    }
  }
  if (result.faults.empty()) {
    result.fault = {};
    result.ok = true;
  } else {
    result.fault = result.faults.front();
    result.logic.bits.clear();
  }
  return result;
}

TNamesResult ReadNames(std::string_view text) {
  TNamesResult result;
  TParsed parsed;
  TFaults faults;
  const auto first = [&] {
    result.fault = faults.Take().front();
    return result;
  };
  if (!ParseText(text, parsed, faults)) return first();
  if (parsed.chip) result.chip = parsed.chip->text;
  TCompiler compiler(text, parsed, result.fault);
  std::vector<std::string> address;
  if (parsed.address) {
    if (parsed.address->size() > static_cast<std::size_t>(kMaxAddressLines)) {
      const TName& extra = (*parsed.address)[kMaxAddressLines];
      result.fault = At(extra.where, "mais de " + std::to_string(kMaxAddressLines) +
                                         " linhas de endereço (1 MiB): " + extra.text);
      return result;
    }
    for (const TName& name : *parsed.address) result.names.address.push_back(name.text);
    address = result.names.address;
  } else {
    address = DefaultNames(kMaxAddressLines, 0).address;
  }
  if (parsed.data) {
    if (parsed.data->size() > static_cast<std::size_t>(kMaxDataBits)) {
      const TName& extra = (*parsed.data)[kMaxDataBits];
      result.fault = At(extra.where, "mais de 8 saídas: " + extra.text);
      return result;
    }
    for (const TName& name : *parsed.data) result.names.data.push_back(name.text);
  }
  TNames defaults;
  defaults.address = address;
  // A name in both lists is an output wired back, as the source it names
  // drives it (an output that holds itself); the source's reading checks that.
  std::set<std::string, std::less<>> wiredBack;
  if (parsed.data) {
    for (const TName& name : *parsed.data) wiredBack.insert(name.text.substr(0, name.text.find('.')));
  }
  DeclareNames(parsed, defaults, compiler, faults, nullptr, &wiredBack);
  if (!faults.Empty()) return first();
  for (const TField& field : compiler.fields) {
    if (field.openBits.empty()) result.names.fields.push_back(field);
  }
  result.ok = true;
  return result;
}

TReadResult ReadLogic(std::string_view text, const std::optional<TChipShape>& device,
                      const TChipLookup& lookup, const TIncludes* includes) {
  return LooksLikePla(text) ? ReadPla(text, device)
                            : ReadDescription(text, device, lookup, nullptr, includes);
}

} // namespace prombin::logic
