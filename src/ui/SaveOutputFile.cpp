/*
 * Runs one save from question to disk in a single call: the kind picks the dialog filter and the
 * extension, the callback supplies the bytes, and the output helpers complete the name and write
 * the file.
 */
#include "ui/SaveOutputFile.h"

#include "output/OutputFile.h"
#include "ui/Prompts.h"

#include <QDir>

namespace vt {

void SaveOutputFile(QWidget* parent, OutputFileKind kind, const std::function<QByteArray()>& produce)
{
    const bool pdf = kind == OutputFileKind::Pdf;
    const QString filter = pdf ? QStringLiteral("Adobe Pdf Dosyaları|*.pdf") : QStringLiteral("Excel Dosyaları|*.xls");
    const QString chosen = Prompts::instance().saveFileName(parent, QStringLiteral("Farklı Kaydet"), filter, QString());
    // An empty name ends the save silently, before produce() has done any work.
    if (chosen.isEmpty())
        return;
    const QString target = output::WithExtension(chosen, pdf ? QStringLiteral(".pdf") : QStringLiteral(".xls"));
    const QByteArray content = produce();
    // The || stops at empty content, so an existing file is not replaced by one of zero bytes.
    if (content.isEmpty() || !output::WriteFileReplacing(target, content))
        Prompts::instance().error(parent,
                                  QStringLiteral("Dosya kaydedilemedi: %1\nKlasörün var olduğunu, dosyanın "
                                                 "başka bir programda açık olmadığını ve yazma izninizin "
                                                 "bulunduğunu kontrol ediniz.")
                                      .arg(QDir::toNativeSeparators(target)));
}

} // namespace vt
