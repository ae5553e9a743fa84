/*
 * Starts the test program again under user and group 65534, limited to the test that is running,
 * and hands its output and exit code back to that test. An environment variable marks the child,
 * so that it runs the test body instead of starting a child of its own.
 */
#include "Unprivileged.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vt::test {

namespace {
constexpr const char* childMark = "VT_TEST_UNPRIVILEGED_CHILD";

// The unprivileged user can reach and run the file: every folder on its path
// lets others in and the file lets others run it.
bool othersCanRun(const QString& file)
{
    if (!QFileInfo(file).permissions().testFlag(QFile::ExeOther))
        return false;
    // Climbs to the root: for /a/b/prog it checks /a/b, /a and /.
    for (QFileInfo dir(QFileInfo(file).absolutePath());; dir = QFileInfo(dir.absolutePath())) {
        if (!dir.permissions().testFlag(QFile::ExeOther))
            return false;
        if (dir.isRoot())
            return true;
    }
}
} // namespace

std::optional<ChildRun> rerunUnprivilegedIfRoot()
{
    if (geteuid() != 0 || qEnvironmentVariableIsSet(childMark))
        return std::nullopt;
    ChildRun run;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty() || !othersCanRun(QCoreApplication::applicationFilePath())) {
        run.skipped = true;
        return run;
    }
    // Null outside a running test, so this function has to be called from a test body.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(info->name());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childMark), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    // The inherited folder belongs to the calling user, not to the user the child runs as.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv,
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                 QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=") + filter});
    // Waits five minutes at most. A child killed here did not exit normally, so its exit code
    // becomes -1.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // A child that ran no test at all proves nothing.
    if (!run.output.contains(QStringLiteral("[  PASSED  ] 1 test")) && run.exitCode == 0)
        run.exitCode = -2;
    return run;
}

} // namespace vt::test
