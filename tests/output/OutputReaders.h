#pragma once

// Reading the program's outputs back with the tools a user's machine has:
// pdftotext for PDFs, xlrd (Debian's python3) for .xls, LibreOffice where installed.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace vt::test {

struct ProcessResult {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end; killed when it outlives `timeoutMs`.
inline ProcessResult runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    ProcessResult result;
    if (!process.waitForStarted(10000)) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = "timed out";
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return result;
}

// The text of a PDF as `pdftotext -layout` gives it; pages end with a form feed.
inline QString pdfText(const QString& pdfFile)
{
    const ProcessResult r = runProgram(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-")});
    EXPECT_TRUE(r.ok) << "pdftotext failed: " << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

// The first sheet of an .xls as xlrd reads it: {"log" (xlrd's warnings), "sheets",
// "name", "datemode", "rows": [[
// {"type", "value", "format", "date"}...]...]}. Types are xlrd's: 0 empty,
// 1 text, 2 number, 3 date, 4 boolean.
inline QJsonObject readXls(const QString& xlsFile)
{
    static const QString script = QStringLiteral(R"(
import io, json, sys, xlrd
log = io.StringIO()
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=log, verbosity=0)
sheet = book.sheet_by_index(0)
rows = []
for r in range(sheet.nrows):
    cells = []
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        xf = book.xf_list[cell.xf_index]
        entry = {"type": cell.ctype, "value": cell.value,
                 "format": book.format_map[xf.format_key].format_str}
        if cell.ctype == xlrd.XL_CELL_DATE:
            entry["date"] = list(xlrd.xldate_as_tuple(cell.value, book.datemode))
        cells.append(entry)
    rows.append(cells)
json.dump({"log": log.getvalue(), "sheets": book.nsheets, "name": sheet.name, "datemode": book.datemode, "rows": rows},
          sys.stdout, ensure_ascii=True)
)");
    const ProcessResult r = runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, xlsFile});
    EXPECT_TRUE(r.ok) << "xlrd could not read the workbook: " << r.err.toStdString();
    return QJsonDocument::fromJson(r.out).object();
}

// LibreOffice's program where it is installed, else empty.
inline QString findLibreOffice()
{
    for (const char* name : {"libreoffice", "soffice"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace vt::test
