// devices: the catalogue's parts, all or those a text names.

#include "cli/command_line.h"

#include <algorithm>
#include <memory>

namespace prombin::cli {

namespace {

std::string BlankText(const catalogue::TDevice& device) {
  const std::optional<std::uint8_t> blank = catalogue::BlankByte(device);
  if (!blank) return "desconhecido";
  return *blank == 0 ? "00" : "FF";
}

// Columns by characters, not bytes: "×" is two bytes of UTF-8.
std::string Padded(std::string text, std::size_t width) {
  const auto starts = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  const auto characters = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), starts));
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

int RunDevices(const std::string& text) {
  const std::vector<const catalogue::TDevice*> found = catalogue::MatchDevices(text);
  if (found.empty()) {
    std::string message = "nenhuma peça tem \"" + text + "\" no nome";
    const std::vector<std::string_view> closest = catalogue::ClosestNames(text);
    if (!catalogue::MatchPlds(text).empty()) {
      message += "; há PAL ou GAL com ele: prombin-cli devices --pld " + text;
    } else if (!closest.empty()) {
      message += "; os nomes mais próximos:";
      for (std::size_t i = 0; i < closest.size(); ++i) {
        message += (i == 0 ? " " : ", ") + std::string(closest[i]);
      }
    }
    Complain(message);
    return ecFaultyInput;
  }
  std::string listing;
  for (const catalogue::TDevice* device : found) {
    std::string names(device->part);
    for (const std::string_view also : device->also) names += " " + std::string(also);
    listing += Padded(names, 24) + " " +
               Padded(std::to_string(device->words) + " × " + std::to_string(device->bits), 12) +
               Padded(std::to_string(catalogue::ImageBytes(*device)) + " bytes", 14) +
               "vazio " + Padded(BlankText(*device), 13) + std::string(device->source) + "\n";
  }
  return Print(listing);
}

std::string Count(const std::optional<std::uint32_t>& count, const char* what) {
  return (count ? std::to_string(*count) : std::string("?")) + " " + what;
}

// The PALs and GALs: no image, so none of the columns above.
int RunPlds(const std::string& text) {
  const std::vector<const catalogue::TPld*> found = catalogue::MatchPlds(text);
  if (found.empty()) {
    Complain("nenhuma PAL ou GAL tem \"" + text + "\" no nome");
    return ecFaultyInput;
  }
  std::string listing;
  for (const catalogue::TPld* pld : found) {
    listing += Padded(std::string(pld->part), 12) + " " +
               Padded(std::to_string(pld->pins) + " pinos", 9) +
               Padded(Count(pld->inputs, "entradas"), 12) + Padded(Count(pld->outputs, "saídas"), 10) +
               Padded(std::to_string(pld->fuses) + " fusíveis", 15);
    if (!pld->also.empty()) {
      listing += "também";
      for (const std::string_view also : pld->also) listing += " " + std::string(also);
      listing += "; ";
    }
    listing += std::string(pld->source) + "\n";
  }
  return Print(listing);
}

} // namespace

void AddDevicesCommand(TCommandSet& commands) {
  auto text = std::make_shared<std::string>();
  auto plds = std::make_shared<bool>(false);
  CLI::App* devices = commands.Add(
      "devices", "Lista as peças do catálogo: palavras × bits, bytes, valor vazio, fonte",
      [text, plds] { return *plds ? RunPlds(*text) : RunDevices(*text); });
  devices->add_option("TEXTO", *text,
                      "Só as peças com TEXTO num dos seus nomes (maiúsculas ou não)")
      ->type_name("");
  devices->add_flag("--pld", *plds,
                    "As PALs e GALs: pinos, entradas, saídas e fusíveis do mapa JEDEC");
  devices->footer(
      "Cada linha: os nomes da peça, palavras × bits, o tamanho da imagem (um byte por\n"
      "palavra, também numa peça de 4 bits), o byte vazio (00, FF ou desconhecido: então\n"
      "--fill é obrigatório) e a fonte dos dados.\n"
      "--device aceita os nomes com os prefixos e sufixos dos fabricantes: N82S129N,\n"
      "DM74S287N, AM27S21PC, 27C256-15.\n"
      "Com --pld: as PALs e GALs (sem imagem .BIN: o que se grava nelas é um mapa de\n"
      "fusíveis JEDEC), com os pinos, as entradas e saídas (? onde nenhuma fonte as dá) e\n"
      "o número de fusíveis do arquivo .jed.\n\n" + std::string(kExitCodes));
}

} // namespace prombin::cli
