/*
 * Picks the branch, then the user, types the password and clicks, reaching each control through
 * child().
 */
#include "DemoLogin.h"

#include "Find.h"
#include "Keys.h"

#include "app/FirstRun.h"
#include "app/LoginForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace vt::test {

void logInAsDemoAdministrator(TLoginForm& login)
{
    const DemoUser admin = demoUsers().front();
    auto* branches = child<QComboBox>(&login, "branchList");
    // findText() returns -1 for an absent name, and setCurrentIndex(-1) then leaves nothing
    // chosen.
    branches->setCurrentIndex(branches->findText(admin.branch));
    auto* users = child<QComboBox>(&login, "userList");
    users->setCurrentIndex(users->findText(admin.name));
    typeKeys(child<QLineEdit>(&login, "passwordEdit"), admin.password);
    QTest::mouseClick(child<QPushButton>(&login, "loginButton"), Qt::LeftButton);
}

} // namespace vt::test
