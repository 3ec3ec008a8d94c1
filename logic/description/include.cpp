// CUPL's $INCLUDE: the file, named relative to the file that includes it,
// takes the line's place. Bounded in depth and size; a file that includes
// itself, through others or not, is a fault at the line that closes the loop.

#include "logic/description/include.h"

#include "logic/description/lexer.h"

#include <algorithm>

namespace prombin::logic::detail {

namespace {

// "$INCLUDE name" (any case; the name maybe in quotes or <>, a ';' after it):
// true with the name, when the line is one.
bool IncludeLine(std::string_view line, std::string& name) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  line = Trimmed(line);
  // FirstWord ends at the first character that is no letter, digit or '_', so "$INCLUDED" is
  // refused. SameWord raises only its first argument to capitals, so the word compared with must
  // be in capitals.
  if (line.size() < 8 || line[0] != '$' || !SameWord(FirstWord(line.substr(1)), "INCLUDE")) {
    return false;
  }
  // "$INCLUDE" is 8 characters. With nothing after it the name comes out empty and the result is
  // still true, so that Include reports it.
  std::string_view rest = Trimmed(line.substr(8));
  if (!rest.empty() && rest.back() == ';') rest = Trimmed(rest.substr(0, rest.size() - 1));
  // Two characters at least, or a lone '"' would count as both opening and closing.
  if (rest.size() >= 2 && ((rest.front() == '"' && rest.back() == '"') ||
                           (rest.front() == '<' && rest.back() == '>'))) {
    rest = rest.substr(1, rest.size() - 2);
  }
  name = std::string(rest);
  return true;
}

// Whether a /* */ comment is open after the line, given it was before.
bool CommentAfter(std::string_view line, bool open) {
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    const std::string_view two = line.substr(at, 2);
    if (open && two == "*/") {
      open = false;
      ++at;
    } else if (!open && two == "/*") {
      open = true;
      ++at;
    } else if (!open && two == "//") {
      break;
    }
  }
  return open;
}

// File and Include call each other, depth first. The chain holds the indices in files of the texts
// now open, the outermost first.
class TExpander {
public:
  TExpander(const TIncludes* includes, TIncluded& whole) : includes_(includes), whole_(whole) {}

  void File(std::string_view text, std::uint32_t file, std::vector<std::uint32_t>& chain) {
    bool comment = false;
    std::uint32_t number = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      end = end == std::string_view::npos ? text.size() : end + 1;
      const std::string_view line = text.substr(at, end - at);
      at = end;
      ++number;
      std::string name;
      if (!comment && IncludeLine(line, name)) {
        Include(name, file, number, line, chain);
      } else {
        Keep(line, file, number);
      }
      comment = CommentAfter(line, comment);
    }
  }

private:
  // fileOf and lineOf grow together, one entry a call, which TraceBack relies on. The added '\n'
  // keeps a file's last line from running into the includer's next one.
  void Keep(std::string_view line, std::uint32_t file, std::uint32_t number) {
    whole_.text += line;
    if (line.empty() || line.back() != '\n') whole_.text += '\n';
    whole_.fileOf.push_back(file);
    whole_.lineOf.push_back(number);
  }

  void Fail(std::uint32_t file, std::uint32_t number, std::string message) {
    TFault fault{number, 1, std::move(message)};
    if (file != 0) fault.file = whole_.files[file];
    whole_.faults.push_back(std::move(fault));
  }

  void Include(const std::string& name, std::uint32_t file, std::uint32_t number,
               std::string_view line, std::vector<std::uint32_t>& chain) {
    // Done before any check, so a failed include still leaves its line in the numbering.
    Keep(std::string(line.size(), ' '), file, number); // the line itself reads as blank
    if (includes_ == nullptr || !includes_->read || whole_.files[file].empty()) {
      Fail(file, number, "$INCLUDE " + name + ": o texto não tem nome de arquivo, e o arquivo se "
                                              "acha a partir dele (salve o texto num arquivo)");
      return;
    }
    if (name.empty()) return Fail(file, number, "falta o nome do arquivo depois de $INCLUDE");
    // The chain counts the outermost text too: 9 entries mean 8 files nested below it, and one
    // more is refused.
    if (static_cast<int>(chain.size()) > kMaxIncludeDepth) {
      return Fail(file, number, "$INCLUDE " + name + ": arquivos incluídos uns nos outros demais "
                                                     "(mais de " + std::to_string(kMaxIncludeDepth) + ")");
    }
    const TIncludedFile read = includes_->read(whole_.files[file], name);
    if (!read.ok) return Fail(file, number, "$INCLUDE " + name + ": " + read.error);
    // Paths are compared as read returns them. For a new file, index is files.size(), the place
    // push_back gives it below.
    const auto known = std::find(whole_.files.begin(), whole_.files.end(), read.path);
    const auto index = static_cast<std::uint32_t>(known - whole_.files.begin());
    // Only a file still open makes a loop; one already finished may be included again, and its
    // text counts again towards the size.
    if (known != whole_.files.end() && std::find(chain.begin(), chain.end(), index) != chain.end()) {
      std::string loop;
      for (const std::uint32_t at : chain) loop += whole_.files[at] + " → ";
      return Fail(file, number, "$INCLUDE em laço: " + loop + read.path);
    }
    if (whole_.text.size() + read.text.size() > kMaxIncludedBytes) {
      return Fail(file, number, "$INCLUDE " + name + ": o texto com os arquivos incluídos passa de " +
                                    std::to_string(kMaxIncludedBytes >> 20) + " MiB");
    }
    if (known == whole_.files.end()) whole_.files.push_back(read.path);
    chain.push_back(index);
    File(read.text, index, chain);
    chain.pop_back();
  }

  const TIncludes* includes_;
  TIncluded& whole_;
};

} // namespace

bool ExpandIncludes(std::string_view text, const TIncludes* includes, TIncluded& whole) {
  // Most texts have none: read as they are, no copy.
  bool any = false;
  // A cheap test that also hits a '$INCLUDE' in a comment or mid-line; File then decides line by
  // line.
  for (std::size_t at = text.find('$'); at != std::string_view::npos && !any; at = text.find('$', at + 1)) {
    any = SameWord(FirstWord(text.substr(at + 1)), "INCLUDE");
  }
  if (!any) return false;
  whole = {};
  whole.files.push_back(includes != nullptr ? includes->file : "");
  std::vector<std::uint32_t> chain{0};
  TExpander(includes, whole).File(text, 0, chain);
  return true;
}

void TraceBack(const TIncluded& whole, TFault& fault) {
  if (fault.line == 0 || fault.line > whole.lineOf.size() || !fault.file.empty()) return;
  const std::size_t at = fault.line - 1;
  fault.file = whole.fileOf[at] == 0 ? "" : whole.files[whole.fileOf[at]];
  fault.line = whole.lineOf[at];
}

} // namespace prombin::logic::detail
