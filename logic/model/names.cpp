// The default names of a PROM's lines.

#include "logic/logic.h"

#include <string>

namespace prombin::logic {

TNames DefaultNames(int addressLines, int dataBits) {
  TNames names;
  for (int i = 0; i < addressLines; ++i) names.address.push_back("A" + std::to_string(i));
  for (int i = 0; i < dataBits; ++i) names.data.push_back("D" + std::to_string(i));
  return names;
}

} // namespace prombin::logic
