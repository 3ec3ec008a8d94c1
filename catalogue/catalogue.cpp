#include "catalogue/catalogue.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_map>

namespace prombin::catalogue {

namespace {

#include "devices.inc"

// Longer input is no part name with a maker's additions.
constexpr std::size_t kLongestInput = 48;
constexpr std::size_t kLongestPrefix = 3;

template <class Part, std::size_t Count> constexpr std::size_t LongestName(const Part (&parts)[Count]) {
  std::size_t longest = 0;
  for (const Part& part : parts) {
    longest = std::max(longest, part.part.size());
    for (const std::string_view name : part.also) longest = std::max(longest, name.size());
  }
  return longest;
}

constexpr std::size_t kLongestName = std::max(LongestName(kDevices), LongestName(kPlds));

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Upper case, without blanks, into out (room for kLongestInput); false when longer.
bool Normalise(std::string_view name, char* out, std::size_t& size) {
  size = 0;
  for (const char c : name) {
    if (c == ' ' || c == '\t') continue;
    if (size == kLongestInput) return false;
    out[size++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return true;
}

// Where a table name may start and end in a normalised input: after a prefix
// of up to three letters (and a '-'); before a letter, '-', '/' or the end.
struct TCuts {
  std::size_t starts[2 * kLongestPrefix + 1];
  std::size_t startCount = 0;
  std::size_t ends[kLongestInput];
  std::size_t endCount = 0;

  TCuts(const char* text, std::size_t size) {
    starts[startCount++] = 0;
    for (std::size_t k = 1; k <= std::min(kLongestPrefix, size) && IsLetter(text[k - 1]); ++k) {
      starts[startCount++] = k;
      if (k < size && text[k] == '-') starts[startCount++] = k + 1;
    }
    for (std::size_t e = 1; e <= size; ++e) {
      if (e == size || IsLetter(text[e]) || text[e] == '-' || text[e] == '/') ends[endCount++] = e;
    }
  }
};

// The longest table name a normalised input holds, as FindDevice tells it.
template <class Match, class Map>
Match FindIn(const Map& names, std::string_view name) {
  char text[kLongestInput];
  std::size_t size = 0;
  if (!Normalise(name, text, size)) return {};
  const TCuts cuts(text, size);
  Match best;
  for (std::size_t s = 0; s < cuts.startCount; ++s) {
    for (std::size_t e = 0; e < cuts.endCount; ++e) {
      const std::size_t start = cuts.starts[s];
      if (cuts.ends[e] <= start) continue;
      const std::size_t length = cuts.ends[e] - start;
      if (length > kLongestName || length <= best.name.size()) continue;
      const auto found = names.find(std::string_view(text + start, length));
      if (found != names.end()) best = found->second;
    }
  }
  return best;
}

// The parts with a name that contains text, case and blanks ignored.
template <class Part, std::size_t Count>
std::vector<const Part*> MatchIn(const Part (&parts)[Count], std::string_view text) {
  std::string wanted;
  for (const char c : text) {
    if (c == ' ' || c == '\t') continue;
    wanted += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::vector<const Part*> found;
  for (const Part& part : parts) {
    bool holds = part.part.find(wanted) != std::string_view::npos;
    for (const std::string_view name : part.also) {
      holds = holds || name.find(wanted) != std::string_view::npos;
    }
    if (holds) found.push_back(&part);
  }
  return found;
}

const std::unordered_map<std::string_view, TPldMatch>& PldNames() {
  static const std::unordered_map<std::string_view, TPldMatch> names = [] {
    std::unordered_map<std::string_view, TPldMatch> map;
    for (const TPld& pld : kPlds) {
      map.emplace(pld.part, TPldMatch{&pld, pld.part});
      for (const std::string_view name : pld.also) map.emplace(name, TPldMatch{&pld, name});
    }
    return map;
  }();
  return names;
}

const std::unordered_map<std::string_view, TMatch>& Names() {
  static const std::unordered_map<std::string_view, TMatch> names = [] {
    std::unordered_map<std::string_view, TMatch> map;
    for (const TDevice& device : kDevices) {
      map.emplace(device.part, TMatch{&device, device.part});
      for (const std::string_view name : device.also) map.emplace(name, TMatch{&device, name});
    }
    return map;
  }();
  return names;
}

// Letters typed in, left out, changed, or two neighbours swapped, from a to b.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + changed});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        current[j] = std::min(current[j], before[j - 2] + 1);
      }
    }
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

} // namespace

std::span<const TDevice> Devices() noexcept { return kDevices; }

TMatch FindDevice(std::string_view name) { return FindIn<TMatch>(Names(), name); }

std::span<const TPld> Plds() noexcept { return kPlds; }

TPldMatch FindPld(std::string_view name) { return FindIn<TPldMatch>(PldNames(), name); }

std::vector<const TPld*> MatchPlds(std::string_view text) { return MatchIn(kPlds, text); }

std::vector<std::string_view> ClosestNames(std::string_view name, std::size_t count) {
  char text[kLongestInput];
  std::size_t size = 0;
  if (!Normalise(name, text, size)) size = kLongestInput; // its start is what was meant
  const TCuts cuts(text, size);
  struct TNear {
    std::size_t distance;
    std::string_view name;
  };
  std::vector<TNear> near;
  const auto consider = [&](std::string_view candidate) {
    std::size_t distance = std::numeric_limits<std::size_t>::max();
    for (std::size_t s = 0; s < cuts.startCount; ++s) {
      for (std::size_t e = 0; e < cuts.endCount; ++e) {
        if (cuts.ends[e] <= cuts.starts[s]) continue;
        const std::string_view core(text + cuts.starts[s], cuts.ends[e] - cuts.starts[s]);
        distance = std::min(distance, Distance(core, candidate));
      }
    }
    // A third of a name's characters wrong is still a likely typing slip.
    if (distance <= std::max<std::size_t>(1, candidate.size() / 3)) {
      near.push_back({distance, candidate});
    }
  };
  for (const TDevice& device : kDevices) {
    consider(device.part);
    for (const std::string_view also : device.also) consider(also);
  }
  std::stable_sort(near.begin(), near.end(),
                   [](const TNear& a, const TNear& b) { return a.distance < b.distance; });
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < std::min(count, near.size()); ++i) names.push_back(near[i].name);
  return names;
}

std::vector<const TDevice*> MatchDevices(std::string_view text) {
  return MatchIn(kDevices, text);
}

} // namespace prombin::catalogue
