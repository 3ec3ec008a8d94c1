#include "ui/pictures.h"

#include <QBitmap>
#include <QImage>

QIcon ApplicationIcon() {
  QIcon icon;
  icon.addFile(QStringLiteral(":/prombin/prombin-32.png"), QSize(32, 32));
  icon.addFile(QStringLiteral(":/prombin/prombin-16.png"), QSize(16, 16));
  return icon;
}

QPixmap KeyPicture() {
  const QImage image(QStringLiteral(":/prombin/SpeedButton1.bmp"));
  if (image.isNull()) return {};
  QPixmap picture = QPixmap::fromImage(image);
  const QColor transparent = image.pixelColor(0, image.height() - 1);
  picture.setMask(picture.createMaskFromColor(transparent, Qt::MaskInColor));
  return picture;
}
