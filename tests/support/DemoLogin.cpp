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
    auto* branches = child<QComboBox>(&login, "cxComboBox1");
    branches->setCurrentIndex(branches->findText(admin.branch));
    auto* users = child<QComboBox>(&login, "cxComboBox2");
    users->setCurrentIndex(users->findText(admin.name));
    typeKeys(child<QLineEdit>(&login, "cxTextEdit1"), admin.password);
    QTest::mouseClick(child<QPushButton>(&login, "cxButton1"), Qt::LeftButton);
}

} // namespace vt::test
