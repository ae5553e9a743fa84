#pragma once

namespace vt {
class TLoginForm;
}

namespace vt::test {

// Logs in as the demo administrator the way a user does: branch and user
// chosen in their lists, the password typed, "GİRİŞ" clicked.
void logInAsDemoAdministrator(TLoginForm& login);

} // namespace vt::test
