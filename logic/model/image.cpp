// A logic's image, an image's shape, and names completed for writing.

#include "logic/logic.h"
#include "logic/model/program.h"

#include <algorithm>
#include <set>

namespace prombin::logic {

using namespace detail;

TImageResult BuildImage(const TLogic& logic, std::optional<std::uint8_t> fill) {
  TImageResult result;
  const TChipShape& shape = logic.shape;
  const std::optional<std::uint8_t> blank = fill ? fill : shape.blank;
  const std::size_t words = WordsOf(shape.addressLines);
  std::vector<std::vector<std::uint64_t>> columns;
  for (int b = 0; b < shape.dataBits; ++b) {
    const TBitFunction& bit = logic.bits[static_cast<std::size_t>(b)];
    const bool open = !bit.given || (!bit.dcKeepsOn &&
                                     std::any_of(bit.dc.begin(), bit.dc.end(),
                                                 [](std::uint64_t w) { return w != 0; }));
    if (open && !blank) {
      result.openBits.push_back(b);
      continue;
    }
    const std::uint64_t blankWord = blank && ((*blank >> b) & 1) ? ~std::uint64_t{0} : 0;
    std::vector<std::uint64_t> column(words, blankWord);
    if (bit.given) {
      for (std::size_t w = 0; w < words; ++w) {
        const std::uint64_t dc = bit.dc.empty() || bit.dcKeepsOn ? 0 : bit.dc[w];
        column[w] = (bit.on[w] & ~dc) | (dc & blankWord);
      }
    }
    columns.push_back(std::move(column));
  }
  if (!result.openBits.empty()) return result;
  const std::size_t size = std::size_t{1} << shape.addressLines;
  result.image.assign(size, 0);
  for (std::size_t b = 0; b < columns.size(); ++b) {
    for (std::size_t w = 0; w < words; ++w) {
      const std::uint64_t word = columns[b][w];
      if (word == 0) continue;
      std::uint8_t* out = result.image.data() + w * 64;
      const std::size_t count = std::min<std::size_t>(64, size - w * 64);
      for (std::size_t j = 0; j < count; ++j) {
        out[j] |= static_cast<std::uint8_t>(((word >> j) & 1) << b);
      }
    }
  }
  result.ok = true;
  return result;
}

std::string ShapeOfImage(std::size_t size, const std::optional<TChipShape>& device,
                         TChipShape& shape) {
  if (device) {
    const std::size_t wanted = std::size_t{1} << device->addressLines;
    if (size != wanted) {
      return "a imagem tem " + std::to_string(size) + " bytes, e o " + device->part + " tem " +
             std::to_string(wanted);
    }
    shape = *device;
    return "";
  }
  if (size == 0) return "a imagem está vazia";
  if (size == 1) return "a imagem tem 1 byte, pequena demais para ter linhas de endereço";
  if ((size & (size - 1)) != 0 || size > (std::size_t{1} << kMaxAddressLines)) {
    return "a imagem tem " + std::to_string(size) +
           " bytes, que não é uma potência de 2 até 1 MiB (dê --device com a peça)";
  }
  shape = TChipShape{};
  while ((std::size_t{1} << shape.addressLines) < size) ++shape.addressLines;
  shape.dataBits = 8;
  return "";
}

std::string CompleteNames(const TNames& given, int addressLines, int dataBits, TNames& names) {
  if (given.address.size() > static_cast<std::size_t>(addressLines)) {
    return "mais nomes de endereço (" + std::to_string(given.address.size()) +
           ") que as linhas da imagem (" + std::to_string(addressLines) + ")";
  }
  if (given.data.size() > static_cast<std::size_t>(dataBits)) {
    return "mais nomes de dados (" + std::to_string(given.data.size()) + ") que as " +
           std::to_string(dataBits) + " saídas";
  }
  const TNames defaults = DefaultNames(addressLines, dataBits);
  names = TNames{};
  std::set<std::string> taken;
  for (const std::string& name : given.address) taken.insert(name);
  for (const std::string& name : given.data) taken.insert(name);
  for (const TField& field : given.fields) taken.insert(field.name);
  const auto complete = [&](const std::vector<std::string>& list,
                            const std::vector<std::string>& fallback,
                            std::vector<std::string>& out) -> std::string {
    for (std::size_t i = 0; i < fallback.size(); ++i) {
      if (i < list.size() && !list[i].empty()) {
        out.push_back(list[i]);
        continue;
      }
      if (!taken.insert(fallback[i]).second) {
        return "o nome " + fallback[i] + " já é de outra linha; dê nomes a todas";
      }
      out.push_back(fallback[i]);
    }
    return "";
  };
  if (std::string error = complete(given.address, defaults.address, names.address); !error.empty()) {
    return error;
  }
  if (std::string error = complete(given.data, defaults.data, names.data); !error.empty()) {
    return error;
  }
  for (const TField& field : given.fields) {
    for (const int line : field.lines) {
      if (line >= addressLines) {
        return "o campo " + field.name + " usa a linha A" + std::to_string(line) +
               ", que a imagem não tem";
      }
    }
    names.fields.push_back(field);
  }
  return "";
}

} // namespace prombin::logic
