/*
 * Two independent helpers for saving a file: one works on the path text alone, the other writes to
 * disk and reports failure through its result.
 */
#include "output/OutputFile.h"

#include <QSaveFile>

#include <algorithm>

namespace vt::output {

QString WithExtension(const QString& chosenPath, const QString& extension)
{
    // Without a separator this is -1, which makes the folder empty and the name the whole path.
    qsizetype slash = chosenPath.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, chosenPath.lastIndexOf(QLatin1Char('\\')));
#endif
    const QString folder = chosenPath.left(slash + 1);
    QString name = chosenPath.mid(slash + 1);
    // With ".pdf", "list.pdf.old" becomes "list.old.pdf".
    name.remove(extension, Qt::CaseSensitive);
    return folder + name + extension;
}

bool WriteFileReplacing(const QString& path, const QByteArray& content, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(content) != content.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // Only here does the new content take the old file's place, so success is known only after it.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vt::output
