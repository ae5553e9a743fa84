/*
 * Reads and writes one INI file by key, and checks or creates that file at start. The object holds
 * just the path: value() builds a QSettings for a read, and text(), integer() and flag() convert
 * what value() returns, so a change made through setValue() shows at the next read. prepareFile()
 * runs a chain of checks that tells a usable file from one whose keys would fall back to defaults
 * unnoticed. current() and setCurrent() share one process-wide object.
 */
#include "db/LocalSettings.h"

#include "db/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <memory>

namespace vt {

namespace {
// The slot behind current() and setCurrent(), empty until one of them fills it. Being local to the
// function, it is built at first use and so does not depend on the start order of other statics.
std::unique_ptr<LocalSettings>& currentSettings()
{
    static std::unique_ptr<LocalSettings> settings;
    return settings;
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

LocalSettings::LocalSettings(const QString& path) : m_path(path)
{ }

QString LocalSettings::defaultPath()
{
    // The generic location carries no application name, so the program's own folder is added
    // below.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/velmora-tedarik/velmora-tedarik.ini");
}

LocalSettings& LocalSettings::current()
{
    auto& s = currentSettings();
    if (!s)
        s = std::make_unique<LocalSettings>(defaultPath());
    return *s;
}

// Replaces the shared object and destroys the former one: a reference taken from current() earlier
// must not be used after this call.
void LocalSettings::setCurrent(const QString& path)
{
    currentSettings() = std::make_unique<LocalSettings>(path);
}

QVariant LocalSettings::value(const QString& key, const QVariant& fallback) const
{
    if (!QFileInfo::exists(m_path))
        return fallback;
    QSettings s(m_path, QSettings::IniFormat);
    return s.value(key, fallback);
}

// The fallback stands in for a missing key only. A key that is present but empty, such as
// "ServerHost=", gives empty text and not the fallback.
QString LocalSettings::text(const QString& key, const QString& fallback) const
{
    return value(key, fallback).toString();
}

int LocalSettings::integer(const QString& key, int fallback) const
{
    // Missing, empty, non-numeric ("54x2") or int-overflowing text leaves ok false and gives the
    // fallback. The range is not looked at: "0" and "-1" come back as numbers.
    bool ok = false;
    const int v = value(key).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool LocalSettings::flag(const QString& key, bool fallback) const
{
    const QString v = value(key).toString().trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    // Any other non-empty text is false, even when the fallback is true: "on" reads as false.
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

namespace {

// Qt reads almost anything as an INI file (a picture, JSON, a database file)
// and gives every key its default: what is not sections, "key=value" lines and
// comments is refused here. Empty: the file is INI text.
QString notIniText(const QString& path)
{
    QFile f(path);
    // Empty means "no objection" here; prepareFile() has opened the file before this call and
    // reports an open failure itself.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // Tested before decoding because a NUL byte is valid UTF-8 and the decoder would let it pass.
    if (bytes.contains('\0'))
        return QStringLiteral("binary content (NUL bytes), not INI text");
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() has a meaning only after
    // it.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QStringLiteral("not UTF-8 text");
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also takes off the '\r' of files with CRLF line ends.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            continue;
        // Above 0, not from 0: "=value" has no key and is refused, while "key=" is accepted as an
        // empty value.
        if (line.indexOf(QLatin1Char('=')) > 0)
            continue;
        return QStringLiteral("line %1 is neither [section] nor key=value: %2").arg(i + 1).arg(line.left(60));
    }
    return {};
}

// A value the start reads and cannot use; Turkish, naming the key, the value
// and what it may be. Empty when all are usable.
QString unknownValue(const QSettings& s)
{
    const QString type = s.value(QStringLiteral("ServerType")).toString().trimmed();
    if (!type.isEmpty() && type.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0) {
        return QStringLiteral("ServerType=%1 (bilinen değer: PostgreSQL; SQL Server için ServerType boş bırakılıp "
                              "bağlantı dizini ayarlanır)")
            .arg(type);
    }
    // An empty port is left to integer()'s default. A written one must be usable: integer() would
    // silently turn "54x2" into the default and hand on 70000 as it is.
    for (const char* key : {"ServerPort", "DirectoryPort"}) {
        const QVariant value = s.value(QLatin1String(key));
        if (!value.isValid() || value.toString().trimmed().isEmpty())
            continue;
        bool number = false;
        const int port = value.toString().trimmed().toInt(&number);
        if (!number || port < 1 || port > 65535)
            return QStringLiteral("%1=%2 (1 ile 65535 arasında bir port numarası olmalı)")
                .arg(QLatin1String(key), value.toString());
    }
    return {};
}

} // namespace

// The order matters: kind, readability, INI syntax, line content, then values, each step relying
// on the ones before. The first failure decides the state; with none, it stays Ready.
LocalSettings::FileCheck LocalSettings::prepareFile() const
{
    using State = FileCheck::State;
    FileCheck check;
    // QFileInfo follows links, so a link whose target is gone counts as missing here; the NewOnly
    // open further down then fails on it and the result is NotCreated.
    const QFileInfo info(m_path);
    if (info.exists()) {
        if (!info.isFile()) {
            check.state = State::NotAFile;
            check.detail = info.isDir() ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file");
            return check;
        }
        // Opened just for the system's own error text; QSettings would report no more than an
        // access error.
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly)) {
            check.state = State::Unreadable;
            check.detail = f.errorString();
            return check;
        }
        f.close();
        const QSettings s(m_path, QSettings::IniFormat);
        if (s.status() == QSettings::FormatError) {
            check.state = State::Malformed;
            check.detail = QStringLiteral("INI format error");
        } else if (s.status() == QSettings::AccessError) {
            check.state = State::Unreadable;
            check.detail = QStringLiteral("Access error");
        } else if (const QString why = notIniText(m_path); !why.isEmpty()) {
            check.state = State::Malformed;
            check.detail = why;
        } else if (const QString why = unknownValue(s); !why.isEmpty()) {
            check.state = State::InvalidValue;
            check.detail = why;
        }
        return check;
    }

    // Only the folders made here are made owner-only; existing ones keep their mode.
    QStringList missing;
    // Climbs from the file's folder to the first one that exists, prepending on the way so that
    // parents come first. For /a/b/x.ini with /a missing, the list is /a, /a/b, the order mkdir()
    // needs.
    for (QFileInfo folder(info.absolutePath()); !folder.exists(); folder = QFileInfo(folder.absolutePath())) {
        missing.prepend(folder.absoluteFilePath());
        if (folder.isRoot())
            break;
    }
    for (const QString& folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
            check.state = State::NotCreated;
            check.detail = QStringLiteral("Cannot create folder %1").arg(folder);
            return check;
        }
    }
    // NewOnly: never write through a link or over a file that appeared meanwhile.
    QFile f(m_path);
    // The mode is passed to open() so that the file is never there with wider rights, not even for
    // a moment.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
        check.state = State::NotCreated;
        check.detail = f.errorString();
        return check;
    }
    f.close();
    check.state = State::Created;
    return check;
}

void LocalSettings::setValue(const QString& key, const QVariant& value)
{
    const bool existed = QFileInfo::exists(m_path);
    // Read before QSettings touches the file, since afterwards the old mode may be gone.
    const QFile::Permissions before = existed ? QFile::permissions(m_path) : ownerOnly;
    // Makes the folder and the empty file with owner-only modes first, so QSettings finds them in
    // place and does not create them with its own.
    if (!existed)
        prepareFile();
    {
        // The block ends the QSettings object, with its last write, before the mode is compared
        // below.
        QSettings s(m_path, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
    }
    // The file may be written anew; it keeps the mode it had (owner-only when made here).
    if (QFile::permissions(m_path) != before)
        QFile::setPermissions(m_path, before);
}

QString LocalSettings::logDirectory() const
{
    // Defined here so that the header needs no Logging.h. "LogDirectory=" left empty gives an
    // empty folder name, for which the log opens no file.
    return text(QStringLiteral("LogDirectory"), logging::defaultDirectory());
}

} // namespace vt
