#pragma once

// The scheduled dispatch as a timer runs it: the real program as a process
// with no display, over the fixture database (embedded file or the real
// PostgreSQL server), the SMS gateway double and the real TLS mail server.

#include "../dispatch/DispatchWorld.h"

#include "app/HeadlessDispatch.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace vt::test {

struct Finished {
    int status = -1;
    QString out;
    QString err;
};

class ScheduledDispatch : public test::DispatchWorld {
protected:
    QTemporaryDir home;
    QString configFile;

    void SetUp() override
    {
        test::DispatchWorld::SetUp();
        ASSERT_TRUE(home.isValid());
        configFile = home.filePath(QStringLiteral("velmora.ini"));
        QSettings ini(configFile, QSettings::IniFormat);
        ini.setValue(QStringLiteral("SmsGatewayAddress"), gateway.url());
        ini.setValue(QStringLiteral("SmsGatewayNamespace"), test::smsNamespace);
        ini.setValue(QStringLiteral("SmsConnectTimeout"), 2);
        ini.setValue(QStringLiteral("SmsCallTimeout"), 5);
        ini.setValue(QStringLiteral("MailCaBundle"), pki->caFile());
        ini.setValue(QStringLiteral("MailConnectTimeout"), 5);
        ini.setValue(QStringLiteral("MailSendTimeout"), 20);
        ini.setValue(QStringLiteral("LogDirectory"), home.filePath(QStringLiteral("log")));
        if (db.onPostgreSql()) {
            // The shared server, as a workstation set up for it reaches it.
            ini.setValue(QStringLiteral("ServerType"), QStringLiteral("PostgreSQL"));
            ini.setValue(QStringLiteral("ServerHost"), db.server().host);
            ini.setValue(QStringLiteral("ServerPort"), db.server().port);
            ini.setValue(QStringLiteral("ServerDatabase"), db.server().database);
            ini.setValue(QStringLiteral("ServerUser"), db.server().user);
            ini.setValue(QStringLiteral("ServerPassword"), db.server().password);
            ini.setValue(QStringLiteral("ServerSslMode"), db::sslModeName(db.server().sslMode));
        }
        ini.sync();
        QFile::setPermissions(configFile, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The program as a timer starts it: no display of any kind.
    Finished run(const QStringList& arguments, const QString& config = QString(), const QString& database = QString())
    {
        QProcess p;
        p.setProcessEnvironment(programEnvironment());
        p.setStandardInputFile(QProcess::nullDevice());
        QStringList all{QStringLiteral("--config"), config.isEmpty() ? configFile : config};
        if (!database.isEmpty() || !db.onPostgreSql())
            all << QStringLiteral("--database") << (database.isEmpty() ? db.path() : database);
        p.start(QStringLiteral(VT_PROGRAM_FILE), all + arguments);
        return finish(p);
    }

    // The environment a timer gives the program: no display; the temporary
    // folder `tmp` when set.
    QProcessEnvironment programEnvironment(const QString& tmp = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
        if (!tmp.isEmpty())
            env.insert(QStringLiteral("TMPDIR"), tmp);
        return env;
    }

    // Starts `--dispatch` with these further arguments and returns at once.
    std::unique_ptr<QProcess> launch(const QStringList& arguments, const QString& tmp = QString())
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(programEnvironment(tmp));
        p->setStandardInputFile(QProcess::nullDevice());
        QStringList all{QStringLiteral("--config"), configFile};
        if (!db.onPostgreSql())
            all << QStringLiteral("--database") << db.path();
        p->start(QStringLiteral(VT_PROGRAM_FILE),
                 all + QStringList{QStringLiteral("--dispatch"), QStringLiteral("--day"), dayOption()} + arguments);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    // Waits for a started program; its status, or -1 when it did not end normally (killed).
    Finished finish(QProcess& p)
    {
        Finished f;
        // A program whose end was already seen (the window's own run turns the
        // event loop meanwhile) has finished too: waiting on it again says no.
        const bool ended =
            p.state() == QProcess::NotRunning ? p.error() != QProcess::FailedToStart : p.waitForFinished(120000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not finish: " << p.errorString().toStdString();
            return f;
        }
        f.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        f.out = QString::fromUtf8(p.readAllStandardOutput());
        f.err = QString::fromUtf8(p.readAllStandardError());
        return f;
    }

    int records(const QString& where = QStringLiteral("1=1")) const
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ILETIM WHERE ") + where).toInt();
    }

    // Two suppliers of the fixture day: one by e-mail, one by SMS, each with a line;
    // and one line sent in an earlier run.
    struct Day {
        int order = 0, mailLine = 0, smsLine = 0, earlier = 0;
    };
    Day day(const QString& mailAddress = QStringLiteral("siparis@manav.test"))
    {
        Day d;
        const int branch = db.addBranch(QStringLiteral("KADIKÖY"));
        d.order = order(branch, QStringLiteral("K-1"));
        d.mailLine = line(d.order, supplier(QStringLiteral("MANAV A.Ş."), QStringLiteral("Mail"), mailAddress),
                          QStringLiteral("DOMATES"), 12);
        const int dairy =
            supplier(QStringLiteral("SÜTÇÜ"), QStringLiteral("Sms"), QString(), QStringLiteral("5321112233"));
        d.smsLine = line(d.order, dairy, QStringLiteral("AYRAN"), 4, false, QStringLiteral("ADET"));
        d.earlier = line(d.order, dairy, QStringLiteral("YOĞURT"), 2, true);
        return d;
    }

    static QString dayOption() { return test::fixtureDay.toString(Qt::ISODate); }
};

} // namespace vt::test
