#pragma once

#include <QString>

#include <stdexcept>

namespace vt::db {

// A refused statement, a lost connection or a failed connect. Raised to the
// caller; the data layer never shows anything itself.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vt::db
