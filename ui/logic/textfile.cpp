#include "ui/logic/textfile.h"

#include "ui/dialogs.h"

#include "lines/textbytes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr qint64 kMaxTextBytes = qint64{4} << 20;

} // namespace

QString ShownPath(const QString& path) { return QDir::toNativeSeparators(path); }

std::optional<QString> ReadTextFile(const QString& path, const QString& what, TDialogs& dialogs) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs.ShowMessage(
        QStringLiteral("Não foi possível abrir o arquivo %1.").arg(ShownPath(path)));
    return std::nullopt;
  }
  const QByteArray bytes = file.read(kMaxTextBytes + 1);
  if (bytes.size() > kMaxTextBytes) {
    dialogs.ShowMessage(
        QStringLiteral("%1 tem mais de 4 MiB; não é %2.").arg(ShownPath(path), what));
    return std::nullopt;
  }
  if (file.error() != QFileDevice::NoError) {
    dialogs.ShowMessage(QStringLiteral("Não foi possível ler o arquivo %1.").arg(ShownPath(path)));
    return std::nullopt;
  }
  // A UTF-16 file is decoded; one that is no text gets one message, not a
  // fault on every character.
  const prombin::lines::TTextBytes read =
      prombin::lines::TextFromBytes({bytes.constData(), static_cast<std::size_t>(bytes.size())});
  if (!read.ok) {
    dialogs.ShowMessage(QStringLiteral("O arquivo %1 %2.")
                            .arg(ShownPath(path), QString::fromStdString(read.fault)));
    return std::nullopt;
  }
  QString text = QString::fromStdString(read.text);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

bool WriteTextFile(const QString& path, const QString& text, TDialogs& dialogs) {
  const QByteArray bytes = text.toUtf8();
  QSaveFile file(path);
  // Unbuffered: Qt 6.4's commit() misses an error met while flushing its
  // buffer and would put a cut-off file in the old one's place.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
      file.write(bytes) != bytes.size() || !file.commit()) {
    file.cancelWriting();
    dialogs.ShowMessage(QStringLiteral("Não foi possível salvar o arquivo %1 (%2).\r"
                                       "Nenhum arquivo foi alterado.")
                            .arg(ShownPath(path), file.errorString()));
    return false;
  }
  return true;
}
