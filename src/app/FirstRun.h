#pragma once

#include "db/Connection.h"

#include <QString>

namespace vt {

// True when the database has no user at all: nobody could log in.
bool HasNoUsers(const db::Connection& data);

// Creates the first branch (with both branch rights) and its administrator in
// one transaction. The password is stored in the password encoding.
void CreateFirstAdministrator(const db::Connection& data, const QString& branch, const QString& user,
                              const QString& password);

// Fills an empty database with a small demo catalogue: branches, users of each
// role, suppliers of each method, departments and products. Returns false (and
// changes nothing) when the database already holds master data.
bool FillDemoData(const db::Connection& data);

// The demo users and their passwords, as the README lists them.
struct DemoUser {
    QString branch, name, password;
    int role;
};
QList<DemoUser> demoUsers();

} // namespace vt
