#include "app/ReportWindows.h"

#include "ui/ReportLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <stdexcept>

namespace vt {

namespace {

const QString kFileName = QStringLiteral("velmora-tedarik-reports.so");

using Create = CreateReportWindowEntry;

// Loaded on the GUI thread, once; a failed attempt is tried again at the next
// click (the file may have been restored meanwhile).
Create createFunction()
{
    static Create create = nullptr;
    if (create)
        return create;
    QString reasons;
    for (const QString& file : ReportLibraryCandidates(QCoreApplication::applicationDirPath())) {
        if (!QFileInfo::exists(file))
            continue;
        // Stays loaded for the rest of the run: its windows and their classes live in it.
        auto* library = new QLibrary(file);
        // Every symbol now: a library that does not fit this program fails here,
        // not in the middle of a report.
        library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (library->load()) {
            create = reinterpret_cast<Create>(library->resolve(createReportWindowName));
            if (create)
                return create;
        }
        reasons += QStringLiteral("\n") + library->errorString();
        library->unload();
        delete library;
    }
    const QString text = reasons.isEmpty()
        ? QStringLiteral("Rapor pencereleri açılamıyor: %1 bulunamadı.").arg(kFileName)
        : QStringLiteral("Rapor pencereleri açılamıyor: %1 yüklenemedi.%2").arg(kFileName, reasons);
    throw std::runtime_error(text.toStdString());
}

} // namespace

QStringList ReportLibraryCandidates(const QString& programDir)
{
    const QDir dir(programDir);
    return {dir.filePath(kFileName),
            QDir::cleanPath(dir.filePath(QStringLiteral(VT_PRIVATE_LIBDIR_FROM_BIN "/") + kFileName))};
}

EmbeddedWindow* CreateReportWindow(ReportKind kind, const db::Connection& data, business::BusinessContext& business,
                                   const CurrentLogin& login)
{
    return createFunction()(int(kind), data, business, login);
}

} // namespace vt
