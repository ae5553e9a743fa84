#pragma once

#include <QByteArray>
#include <QString>

namespace vt::output {

// The file name rule of the save dialogs: the chosen name loses every occurrence
// of `extension` (exact case) and gets it appended; the folder stays as chosen.
QString WithExtension(const QString& chosenPath, const QString& extension);

// Replaces `path` with `content` through a temporary file in the same folder, so
// a failed write leaves neither a partial file nor a changed old one. On failure
// returns false and sets `error` to the reason.
bool WriteFileReplacing(const QString& path, const QByteArray& content, QString* error = nullptr);

} // namespace vt::output
