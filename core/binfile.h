#pragma once

// Writing the .BIN image to a new file. An existing file is never replaced,
// and a failed write leaves no file behind.

#include "core/binimage.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace prombin {

enum class TSaveOutcome {
  soExists,   // something other than a directory stood at the path; untouched
  soSaved,    // written, flushed to disk and present afterwards
  soNotSaved, // could not be created or written; nothing left at the path
};

// Tests the path, builds the whole image, creates the file exclusively,
// writes and flushes it, then tests the path again. Throws ConversionError
// (before any file is created) when an item is not hex. path is UTF-8.
[[nodiscard]] TSaveOutcome SaveBinFile(const std::string& path, const TItemList& items);

// The same for an image already built (by a caller that never holds the item
// strings): test, create exclusively, write and flush, test again.
[[nodiscard]] TSaveOutcome SaveBinImage(const std::string& path, const TBinImage& image);

// The same for bytes made a piece at a time (a text many times the image):
// next() gives each piece in turn, empty after the last. The file is whole
// or gone: should next() throw, nothing is left at the path either.
[[nodiscard]] TSaveOutcome SaveBinPieces(const std::string& path,
                                         const std::function<std::span<const std::uint8_t>()>& next);

} // namespace prombin
