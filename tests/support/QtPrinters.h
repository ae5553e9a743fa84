/*
 * Tells GoogleTest how to print Qt strings, lists, byte arrays and variants; being in the global
 * namespace like the Qt types, the overloads are found by argument-dependent lookup.
 */
#pragma once
// Readable GoogleTest output for Qt values; included into every test program.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << ']';
}

inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}

// The type follows the value, so `1 (int)` and `1 (QString)` differ.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isNull() ? std::string("null") : v.toString().toStdString()) << " (" << v.typeName() << ')';
}
