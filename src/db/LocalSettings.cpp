#include "db/LocalSettings.h"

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

void LocalSettings::setValue(const QString& key, const QVariant& value)
{
    const QFileInfo info(m_path);
    QDir().mkpath(info.absolutePath());
    if (!info.exists()) {
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    QFile::setPermissions(m_path, ownerOnly);
    {
        QSettings s(m_path, QSettings::IniFormat);
        s.setValue(key, value);
        s.sync();
    }
    QFile::setPermissions(m_path, ownerOnly);
}

} // namespace vt
