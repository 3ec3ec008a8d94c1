#pragma once

// The Logic window's texts on disk (descriptions, vector files): read whole,
// as UTF-8 (UTF-16 with its byte order mark decoded), up to 4 MiB; saved safely, a new file written whole and only then
// put in the old one's place, so a failure on the way leaves the old file as
// it was. Failures are told through the dialogs.

#include <QString>

#include <optional>

class TDialogs;

// The path as the system writes it, for messages.
[[nodiscard]] QString ShownPath(const QString& path);

// The text of a file, CR LF read as LF; none after the message. what names
// what the file should be ("uma descrição"), for one that is far too large.
[[nodiscard]] std::optional<QString> ReadTextFile(const QString& path, const QString& what,
                                                  TDialogs& dialogs);

// text written to path as UTF-8; false after the message.
[[nodiscard]] bool WriteTextFile(const QString& path, const QString& text, TDialogs& dialogs);
