#pragma once

// The pictures the program carries, drawn by ui/pictures/draw.py.

#include <QIcon>
#include <QPixmap>

// The application icon at 32x32 and 16x16.
[[nodiscard]] QIcon ApplicationIcon();

// The 20x16 key of the clear-entry button; the colour of its bottom-left
// pixel is transparent wherever it occurs.
[[nodiscard]] QPixmap KeyPicture();
