#include "db/LocalSettings.h"

#include "db/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace vt {

namespace {
std::unique_ptr<LocalSettings>& currentSettings()
{
    static std::unique_ptr<LocalSettings> settings;
    return settings;
}

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
} // namespace

LocalSettings::LocalSettings(const QString& path) : m_path(path) {}

QString LocalSettings::defaultPath()
{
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

QString LocalSettings::text(const QString& key, const QString& fallback) const
{
    return value(key, fallback).toString();
}

int LocalSettings::integer(const QString& key, int fallback) const
{
    bool ok = false;
    const int v = value(key).toString().trimmed().toInt(&ok);
    return ok ? v : fallback;
}

bool LocalSettings::flag(const QString& key, bool fallback) const
{
    const QString v = value(key).toString().trimmed().toLower();
    if (v.isEmpty())
        return fallback;
    return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("yes");
}

LocalSettings::FileCheck LocalSettings::prepareFile() const
{
    using State = FileCheck::State;
    FileCheck check;
    const QFileInfo info(m_path);
    if (info.exists()) {
        if (!info.isFile()) {
            check.state = State::NotAFile;
            check.detail = info.isDir() ? QStringLiteral("Is a directory") : QStringLiteral("Not a regular file");
            return check;
        }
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
        }
        return check;
    }

    // Only the folders made here are made owner-only; existing ones keep their mode.
    QStringList missing;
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
    const QFile::Permissions before = existed ? QFile::permissions(m_path) : ownerOnly;
    if (!existed)
        prepareFile();
    {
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
    return text(QStringLiteral("LogDirectory"), logging::defaultDirectory());
}

} // namespace vt
