/*
 * Runs the order saving functions directly against a database, without the order window: the
 * cut-off rules, the proposed number, the writing of new and edited orders, and the plan of line
 * writes. Most tests compose a draft in memory, pass it to StoreOrder through a fixture helper and
 * read the rows back as short texts. A derived fixture starts from an order that already has sent
 * and unsent lines, to try the answers to the resend question. The last part starts this same test
 * program twice as child processes that save into one database at once, then checks the rows they
 * left.
 */
#include "business/BusinessContext.h"
#include "masterdata/TextRules.h"
#include "orders/OrderSaving.h"

#include "TempDatabase.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace vt::orders;
using vt::test::TempDatabase;

namespace {

// A null text gives an invalid QTime, which stands for "no cut-off set" throughout these tests.
QTime t(const char* text)
{
    return text ? QTime::fromString(QString::fromLatin1(text), QStringLiteral("HH:mm:ss")) : QTime();
}

struct CutOffCase {
    const char* cutOff; // null: SONSAAT empty
    const char* server;
    bool tooLate;
};

class CutOffTable : public ::testing::TestWithParam<CutOffCase> { };

// The server time is passed in as a value, so the boundary can be tested to the second without
// waiting for a clock.
TEST_P(CutOffTable, TooLateWhenCutOffIsNotLaterThanServerTime)
{
    const CutOffCase c = GetParam();
    EXPECT_EQ(IsPastCutOff(t(c.cutOff), t(c.server)), c.tooLate);
}

// The cut-off itself already counts as too late: 15:59:59 passes for 16:00:00, while 16:00:00 does
// not. Just times of day are compared, so 00:00:00 is early again for a cut-off of 16:00:00. A
// cut-off of 00:00:00 is late at any time, and an unset one never is.
INSTANTIATE_TEST_SUITE_P(
    Times, CutOffTable,
    ::testing::Values(CutOffCase{"16:00:00", "15:59:59", false}, CutOffCase{"16:00:00", "16:00:00", true},
                      CutOffCase{"16:00:00", "16:00:01", true}, CutOffCase{"16:00:00", "00:00:00", false},
                      CutOffCase{"00:00:00", "00:00:00", true}, CutOffCase{nullptr, "23:59:59", false},
                      CutOffCase{nullptr, "00:00:00", false}));

// Of the three roles only 0 is bound, and even that one is free when the time is invalid.
TEST(CutOff, OnlyStandardUsersWithASetTimeAreBound)
{
    for (int role : {0, 1, 2}) {
        EXPECT_EQ(CutOffApplies(vt::codes::Role(role), t("16:00:00")), role == 0) << role;
        EXPECT_FALSE(CutOffApplies(vt::codes::Role(role), QTime())) << role;
    }
}

// The same moment may come as text with or without seconds, with a fraction, with a date in front,
// or as a Qt time or date-time value. The date part must not influence the result.
TEST(CutOff, TimeOfDayReadFromEveryStoredForm)
{
    const QTime expected(16, 30, 0);
    const QList<QVariant> forms{QStringLiteral("16:30:00"),
                                QStringLiteral("16:30"),
                                QStringLiteral("16:30:00.0000000"),
                                QStringLiteral("1900-01-01 16:30:00"),
                                QStringLiteral("1900-01-01T16:30:00"),
                                QVariant(expected),
                                QVariant(QDateTime(QDate(1900, 1, 1), expected))};
    for (const QVariant& v : forms)
        EXPECT_EQ(vt::business::ReadTimeOfDay(v), expected) << v.toString().toStdString();
    // Null, empty, blank and unreadable values give an invalid time instead of midnight. The
    // difference matters, because a cut-off of midnight would refuse standard users all day.
    for (const QVariant& v :
         {QVariant(), QVariant(QString()), QVariant(QStringLiteral("  ")), QVariant(QStringLiteral("yarın"))})
        EXPECT_FALSE(vt::business::ReadTimeOfDay(v).isValid()) << v.toString().toStdString();
}

// Covers the three states of the setting: no row at all, a row with NULL, and a row with a time.
// The first two both mean that no cut-off is set.
TEST(CutOff, SettingsAndServerTimeReadFromTheDatabase)
{
    TempDatabase db;
    EXPECT_FALSE(vt::business::BusinessContext(db.connection()).refresh().cutOff.isValid()); // no settings row
    db.exec(QStringLiteral("INSERT INTO AYARLAR (SONSAAT) VALUES (NULL)"));
    EXPECT_FALSE(vt::business::BusinessContext(db.connection()).refresh().cutOff.isValid());
    db.exec(QStringLiteral("UPDATE AYARLAR SET SONSAAT='17:45:00'"));
    EXPECT_EQ(vt::business::BusinessContext(db.connection()).refresh().cutOff, QTime(17, 45));
    // Only validity can be checked here, as the value depends on when the test runs.
    EXPECT_TRUE(ServerTimeOfDay(db.connection()).isValid());
}

// A branch with a user, two suppliers and three products.
class SavingTest : public ::testing::Test {
protected:
    // The name of the first branch has to stay equal to the one in draft(), because StoreOrder
    // finds the branch id by that name. Rice gets no unit, unlike the other two products.
    void SetUp() override
    {
        merkez = db.addBranch(QStringLiteral("MERKEZ ŞUBE"));
        kadikoy = db.addBranch(QStringLiteral("KADIKÖY"));
        grocer = db.addSupplier(QStringLiteral("Çınar Toptan"));
        meat = db.addSupplier(QStringLiteral("Öz Et"));
        tomato = db.addProduct(QStringLiteral("Domates"), QStringLiteral("SEBZE"), grocer, QStringLiteral("KG"));
        mince = db.addProduct(QStringLiteral("Kıyma"), QStringLiteral("ET"), meat, QStringLiteral("KG"));
        rice = db.addProduct(QStringLiteral("Pirinç"), QStringLiteral("KURU GIDA"), grocer);
    }

    // Gives a new order: the id is left at its default and no save key is set. Tests that edit or
    // repeat a save fill in one of the two. The fixed date has seconds other than zero, so a test
    // can see that they are stored too.
    OrderDraft draft(const QString& number, QVector<OrderLineDraft> lines)
    {
        OrderDraft d;
        d.number = number;
        d.date = QDateTime(QDate(2026, 12, 15), QTime(9, 30, 5));
        d.branchName = QStringLiteral("MERKEZ ŞUBE");
        d.note = QStringLiteral("ÖĞLEDEN ÖNCE");
        d.savedBy = QStringLiteral("AYŞE");
        d.lines = std::move(lines);
        return d;
    }

    // Saves with an invalid cut-off, so the time of day cannot interfere whatever the role. The
    // callback stands in for the resend question: it returns the prepared answer and, if a counter
    // is given, counts how often StoreOrder asked.
    SaveResult store(const OrderDraft& d, int role = 1, ResendAnswer answer = ResendAnswer::No, int* asked = nullptr)
    {
        return StoreOrder(db.connection(), d, vt::codes::Role(role), QTime(), [&] {
            if (asked)
                ++*asked;
            return answer;
        });
    }

    // "URUNID:MIKTAR:TED_ID:DURUM" of the order's stored lines in ID order.
    QStringList linesOf(int orderId)
    {
        // scalar() returns a single value, so each line takes four queries. ORDER BY ID with the
        // same offset makes all four read the same row; the second line, for example, is read with
        // OFFSET 1. A changed order of rows therefore shows up in the result as well.
        QStringList out;
        const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE SIPARISID=%1").arg(orderId)).toInt();
        for (int i = 0; i < n; ++i) {
            const QString where =
                QStringLiteral(" FROM SIPHAR WHERE SIPARISID=%1 ORDER BY ID LIMIT 1 OFFSET %2").arg(orderId).arg(i);
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(db.scalar(QStringLiteral("SELECT URUNID") + where).toString(),
                            db.scalar(QStringLiteral("SELECT MIKTAR") + where).toString(),
                            db.scalar(QStringLiteral("SELECT TED_ID") + where).toString(),
                            db.scalar(QStringLiteral("SELECT DURUM") + where).toString());
        }
        return out;
    }

    // The table name is joined to the statement as it stands, so pass a plain table name.
    int count(const QString& table) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    // sent tells StoreOrder that the supplier already has this line. It is false by default, as
    // for a line just added.
    OrderLineDraft line(int product, double quantity, int supplier, bool sent = false)
    {
        return {product, quantity, supplier, sent};
    }

    TempDatabase db;
    // These are ids given by the database in SetUp; tests use them instead of fixed numbers.
    int merkez = 0, kadikoy = 0, grocer = 0, meat = 0, tomato = 0, mince = 0, rice = 0;
};

// The counter is the number of orders of the branch id plus one, while the text shows the branch
// name passed beside it. Eleven orders of the one branch give 12, and the order of the other
// branch is not counted. With the name of the other branch the result is still 12, not 2, since
// the id decides.
TEST_F(SavingTest, NextNumberCountsTheLoginBranchAndShowsTheChosenBranch)
{
    EXPECT_EQ(NextOrderNumber(db.connection(), merkez, QStringLiteral("MERKEZ ŞUBE"), QStringLiteral("AYŞE")),
              QStringLiteral("MERKEZ ŞUBE-AYŞE-1"));
    for (int i = 0; i < 11; ++i)
        db.addOrder(merkez, QStringLiteral("M-%1").arg(i), QStringLiteral("2026-12-01 10:00:00"));
    db.addOrder(kadikoy, QStringLiteral("K-1"), QStringLiteral("2026-12-01 10:00:00"));
    EXPECT_EQ(NextOrderNumber(db.connection(), merkez, QStringLiteral("MERKEZ ŞUBE"), QStringLiteral("AYŞE")),
              QStringLiteral("MERKEZ ŞUBE-AYŞE-12"));
    // An administrator who picked another branch still gets the count of their own.
    EXPECT_EQ(NextOrderNumber(db.connection(), merkez, QStringLiteral("KADIKÖY"), QStringLiteral("ALİ")),
              QStringLiteral("KADIKÖY-ALİ-12"));
}

// The lines are given as mince, tomato, rice, which is not the order in which the products were
// created. Reading them back by row id thus proves that the order of the draft is kept. The rice
// line shows that a supplier of -1 is stored unchanged.
TEST_F(SavingTest, NewOrderWritesHeaderAndLinesInTableOrder)
{
    const SaveResult r = store(draft(QStringLiteral("MERKEZ ŞUBE-AYŞE-1"),
                                     {line(mince, 2.5, meat), line(tomato, 12, grocer), line(rice, 1, -1)}));
    ASSERT_EQ(r.status, SaveStatus::Saved);
    ASSERT_GT(r.orderId, 0);
    const QString where = QStringLiteral(" FROM SIPARIS WHERE ID=%1").arg(r.orderId);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUBEID") + where).toInt(), merkez);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TARIH") + where).toString(), QStringLiteral("2026-12-15 09:30:05"));
    // A new order starts with this counter at zero, and the same goes for ISLENDI below.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TEKRARSAYI") + where).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NOTLAR") + where).toString(), QStringLiteral("ÖĞLEDEN ÖNCE"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ISLENDI") + where).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO") + where).toString(), QStringLiteral("MERKEZ ŞUBE-AYŞE-1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KAYDEDEN") + where).toString(), QStringLiteral("AYŞE"));
    EXPECT_EQ(
        linesOf(r.orderId),
        (QStringList{QStringLiteral("%1:2.5:%2:0").arg(mince).arg(meat),
                     QStringLiteral("%1:12:%2:0").arg(tomato).arg(grocer), QStringLiteral("%1:1:-1:0").arg(rice)}));
    // No line of a new order may carry a sending date, as nothing has gone to a supplier yet.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR WHERE ILETIM_TARIHI IS NOT NULL")).toInt(), 0);
}

// The second save carries the number the order itself already has. The check for a number in use
// must leave out the order being saved, or no order could be saved again.
TEST_F(SavingTest, SavingTwiceUpdatesTheSameOrderWithoutCountingItsOwnNumber)
{
    OrderDraft d = draft(QStringLiteral("N-1"), {line(tomato, 1, grocer)});
    const SaveResult first = store(d);
    ASSERT_EQ(first.status, SaveStatus::Saved);
    // The id returned by the first save turns the next one into an update; without it the same
    // number would be refused.
    d.id = first.orderId;
    d.note = QStringLiteral("İKİNCİ");
    d.lines[0].quantity = 4;
    const SaveResult second = store(d);
    EXPECT_EQ(second.status, SaveStatus::Saved);
    EXPECT_EQ(second.orderId, first.orderId);
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 1);
    EXPECT_EQ(linesOf(first.orderId), QStringList{QStringLiteral("%1:4:%2:0").arg(tomato).arg(grocer)});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT NOTLAR FROM SIPARIS")).toString(), QStringLiteral("İKİNCİ"));
}

// After all refusals the tables must look as they did before. TAKEN-1 belongs to the other branch,
// so numbers have to be unique over all branches, not just within one.
TEST_F(SavingTest, RefusalsWriteNothing)
{
    const int other = db.addOrder(kadikoy, QStringLiteral("TAKEN-1"), QStringLiteral("2026-12-14 10:00:00"));
    // A number another order has, new or edited.
    EXPECT_EQ(store(draft(QStringLiteral("TAKEN-1"), {line(tomato, 1, grocer)})).status, SaveStatus::NumberInUse);
    const int mine = db.addOrder(merkez, QStringLiteral("MINE-1"), QStringLiteral("2026-12-14 11:00:00"));
    db.addLine(mine, tomato, 3, grocer);
    // Changes number and quantity together. If the refusal came after the lines were written, the
    // stored quantity would be 9 instead of the 3 checked at the end.
    OrderDraft edited = draft(QStringLiteral("TAKEN-1"), {line(tomato, 9, grocer)});
    edited.id = mine;
    EXPECT_EQ(store(edited).status, SaveStatus::NumberInUse);
    // No lines: nothing to save.
    EXPECT_EQ(store(draft(QStringLiteral("EMPTY-1"), {})).status, SaveStatus::NoLines);
    // A standard user past a cut-off of midnight (every time of day is at or after it).
    EXPECT_EQ(StoreOrder(db.connection(), draft(QStringLiteral("LATE-1"), {line(tomato, 1, grocer)}),
                         vt::codes::RoleStandard, QTime(0, 0), {})
                  .status,
              SaveStatus::CutOffPassed);
    // ...checked before the lines: an empty order is refused for the time as well.
    EXPECT_EQ(StoreOrder(db.connection(), draft(QStringLiteral("LATE-2"), {}), vt::codes::RoleStandard, QTime(0, 0), {})
                  .status,
              SaveStatus::CutOffPassed);
    // The two orders put in directly by this test, and none from the refused saves.
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 2);
    EXPECT_EQ(linesOf(mine), QStringList{QStringLiteral("%1:3:%2:0").arg(tomato).arg(grocer)});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO FROM SIPARIS WHERE ID=%1").arg(mine)).toString(),
              QStringLiteral("MINE-1"));
    Q_UNUSED(other)
}

// The core save holds the editors' bounds for every caller: a number, note or
// user name the columns cannot take whole is refused with the editors' own
// message and nothing is written (the embedded file would have stored it).
TEST_F(SavingTest, TextsBeyondTheColumnBoundsAreRefusedWhole)
{
    // The name is there just for SCOPED_TRACE, so that a failure tells which text was at fault.
    struct Case {
        const char* name;
        OrderDraft order;
        QString message;
    };
    // Each draft breaks exactly one rule and is otherwise fit to be saved, so the message can come
    // from that rule alone.
    OrderDraft longNumber = draft(QString(10000, QLatin1Char('9')), {line(tomato, 1, grocer)});
    OrderDraft longNote = draft(QStringLiteral("NOT-1"), {line(tomato, 1, grocer)});
    longNote.note = QString(4001, QLatin1Char('N'));
    // The direction mark is invisible on screen, so this number would look the same as one without
    // it.
    OrderDraft hiddenMark = draft(QStringLiteral("NO\u202E-1"), {line(tomato, 1, grocer)});
    OrderDraft longUser = draft(QStringLiteral("USER-1"), {line(tomato, 1, grocer)});
    longUser.savedBy = QString(51, QLatin1Char('U'));
    // The expected message is taken from the same rule the editors use, not written out again.
    // TextProblem must find a problem in each text, since its result is dereferenced without a
    // check.
    const Case cases[] = {
        {"number", longNumber, *vt::masterdata::TextProblem(vt::masterdata::fields::orderNumber, longNumber.number)},
        {"note", longNote, *vt::masterdata::TextProblem(vt::masterdata::fields::orderNote, longNote.note)},
        {"direction mark", hiddenMark,
         *vt::masterdata::TextProblem(vt::masterdata::fields::orderNumber, hiddenMark.number)},
        {"user", longUser, *vt::masterdata::TextProblem(vt::masterdata::fields::userName, longUser.savedBy)},
    };
    // These refusals arrive as a DbError, not as a SaveStatus, so a normal return from store() is
    // a failure of the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            store(c.order);
            ADD_FAILURE() << "stored";
        } catch (const vt::db::DbError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 0);
    EXPECT_EQ(count(QStringLiteral("SIPHAR")), 0);
    // At the bound it is stored whole.
    const SaveResult stored = store(draft(QString(100, QLatin1Char('9')), {line(tomato, 1, grocer)}));
    // 100 characters is the longest number taken, so the bound itself is allowed.
    EXPECT_EQ(stored.status, SaveStatus::Saved);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO FROM SIPARIS WHERE ID=%1").arg(stored.orderId)).toString(),
              QString(100, QLatin1Char('9')));
}

// The resend callback is left empty here: these are new orders without sent lines, so there is
// nothing to ask.
TEST_F(SavingTest, CutOffBindsOnlyStandardUsers)
{
    // A cut-off one millisecond before midnight has not passed yet; midnight always has.
    EXPECT_EQ(StoreOrder(db.connection(), draft(QStringLiteral("A-1"), {line(tomato, 1, grocer)}),
                         vt::codes::RoleStandard, QTime(23, 59, 59, 999), {})
                  .status,
              SaveStatus::Saved);
    // The same midnight cut-off that refuses a standard user lets roles 1 and 2 save. Each role
    // gets its own number, as the second save would otherwise end as NumberInUse.
    for (int role : {1, 2})
        EXPECT_EQ(StoreOrder(db.connection(), draft(QStringLiteral("B-%1").arg(role), {line(tomato, 1, grocer)}),
                             vt::codes::Role(role), QTime(0, 0), {})
                      .status,
                  SaveStatus::Saved);
}

// A branch name that is not in the table does not stop the save; the order is stored with branch
// id 0.
TEST_F(SavingTest, UnknownBranchStoresZero)
{
    OrderDraft d = draft(QStringLiteral("X-1"), {line(tomato, 1, grocer)});
    d.branchName = QStringLiteral("YOK");
    const SaveResult r = store(d);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SUBEID FROM SIPARIS WHERE ID=%1").arg(r.orderId)).toInt(), 0);
}

// A save repeated with its key after its answer was lost (the first attempt
// was stored) finds the stored order and writes what is on screen over it:
// one order, its lines once; another order with that number is still refused.
TEST_F(SavingTest, ASaveRepeatedWithItsKeyFindsTheOrderItStored)
{
    OrderDraft d = draft(QStringLiteral("K-1"), {line(tomato, 1, grocer), line(mince, 2, meat)});
    // The id of the draft stays unset for the whole test, so the key is the only thing that links
    // the second save to the stored order.
    d.saveKey = NewSaveKey();
    const SaveResult first = store(d);
    ASSERT_EQ(first.status, SaveStatus::Saved);
    EXPECT_FALSE(first.foundStored);
    d.lines[1].quantity = 3; // changed on screen meanwhile
    const SaveResult again = store(d);
    EXPECT_EQ(again.status, SaveStatus::Saved);
    // foundStored tells a repeated save from a first one, which reported false above. The result
    // is an update: the mince line now has 3 and there are still two lines.
    EXPECT_TRUE(again.foundStored);
    EXPECT_EQ(again.orderId, first.orderId);
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 1);
    EXPECT_EQ(linesOf(first.orderId),
              (QStringList{QStringLiteral("%1:1:%2:0").arg(tomato).arg(grocer),
                           QStringLiteral("%1:3:%2:0").arg(mince).arg(meat)}));
    EXPECT_EQ(OrderIdBySaveKey(db.connection(), d.saveKey), first.orderId);

    // Same number and lines but another key: this counts as a different order, so its number is in
    // use.
    OrderDraft other = d;
    other.saveKey = NewSaveKey();
    EXPECT_EQ(store(other).status, SaveStatus::NumberInUse);
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 1);
}

// A database made before the save key: the column and its index are added on
// open, once; the keyed saves then work as on a new one.
TEST_F(SavingTest, TheSaveKeyIsAddedToAnOlderDatabase)
{
    // The index has to go first, as SQLite refuses to drop a column that an index uses.
    db.exec(QStringLiteral("DROP INDEX UX_SIPARIS_KAYITANAHTARI"));
    db.exec(QStringLiteral("ALTER TABLE SIPARIS DROP COLUMN KAYITANAHTARI"));
    // The column was removed by plain SQL, so what the connection remembers about SIPARIS must be
    // dropped before it is asked again.
    db.connection().forgetColumns(QStringLiteral("SIPARIS"));
    EXPECT_FALSE(HasSaveKeyColumn(db.connection()));
    // Saves go on without it meanwhile.
    OrderDraft before = draft(QStringLiteral("O-1"), {line(tomato, 1, grocer)});
    // The draft has a key although the column is missing; the save must succeed all the same.
    before.saveKey = NewSaveKey();
    EXPECT_EQ(store(before).status, SaveStatus::Saved);

    EnsureSaveKeyColumn(db.connection());
    EXPECT_TRUE(HasSaveKeyColumn(db.connection()));
    EnsureSaveKeyColumn(db.connection()); // nothing the second time
    OrderDraft d = draft(QStringLiteral("O-2"), {line(tomato, 1, grocer)});
    d.saveKey = NewSaveKey();
    const SaveResult first = store(d);
    // The second save returns the same id, so the added column is really used to find the order.
    // The two orders counted next are O-1 and O-2.
    EXPECT_EQ(store(d).orderId, first.orderId);
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT KAYITANAHTARI FROM SIPARIS WHERE SIPARISNO='O-2'")).toString(),
              d.saveKey);
}

// A save is one transaction: when a line fails, header and earlier lines must go as well.
TEST_F(SavingTest, FailedLineLeavesNoHeaderBehind)
{
    // The trigger makes the database itself refuse an inserted line with quantity 13, so the
    // failure comes in the middle of the save, past all checks of the program.
    db.exec(QStringLiteral("CREATE TRIGGER NO13 BEFORE INSERT ON SIPHAR WHEN NEW.MIKTAR=13 "
                           "BEGIN SELECT RAISE(ABORT,'on üç'); END"));
    // The tomato line comes first and is valid, so the save fails at its second line and there is
    // something to roll back.
    EXPECT_THROW(store(draft(QStringLiteral("F-1"), {line(tomato, 1, grocer), line(mince, 13, meat)})),
                 vt::db::DbError);
    EXPECT_EQ(count(QStringLiteral("SIPARIS")), 0);
    EXPECT_EQ(count(QStringLiteral("SIPHAR")), 0);

    // An edited order keeps its header and lines as they were.
    const int mine = db.addOrder(merkez, QStringLiteral("MINE-1"), QStringLiteral("2026-12-14 11:00:00"));
    db.addLine(mine, tomato, 3, grocer);
    // Rice is not in the stored order, so its line is an INSERT and sets off the trigger; a
    // changed quantity on a stored line would not. The new number and the tomato quantity of 5
    // must be undone with it.
    OrderDraft edited = draft(QStringLiteral("MINE-2"), {line(tomato, 5, grocer), line(rice, 13, grocer)});
    edited.id = mine;
    EXPECT_THROW(store(edited), vt::db::DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO FROM SIPARIS")).toString(), QStringLiteral("MINE-1"));
    EXPECT_EQ(linesOf(mine), QStringList{QStringLiteral("%1:3:%2:0").arg(tomato).arg(grocer)});
}

// An order stored with a sent tomato line, an unsent mince line and a sent rice line.
class EditedOrderTest : public SavingTest {
protected:
    // The base SetUp has to run first, because the lines here use the product and supplier ids it
    // creates.
    void SetUp() override
    {
        SavingTest::SetUp();
        orderId = db.addOrder(merkez, QStringLiteral("MERKEZ ŞUBE-AYŞE-1"), QStringLiteral("2026-12-15 08:00:00"));
        tomatoLine = db.addLine(orderId, tomato, 10, grocer, true);
        minceLine = db.addLine(orderId, mince, 2, meat, false);
        riceLine = db.addLine(orderId, rice, 5, grocer, true);
    }

    // Keeps the stored number and sets the id, so the save is an edit of this order. Stored lines
    // missing from the given list count as removed.
    OrderDraft edited(QVector<OrderLineDraft> lines)
    {
        OrderDraft d = draft(QStringLiteral("MERKEZ ŞUBE-AYŞE-1"), std::move(lines));
        d.id = orderId;
        return d;
    }

    // Works while a product has a single line in the whole table, which holds for the tests that
    // use it.
    int idOf(int product)
    {
        return db.scalar(QStringLiteral("SELECT ID FROM SIPHAR WHERE URUNID=%1").arg(product)).toInt();
    }

    // The line ids are kept to tell an updated row from one that was deleted and inserted again.
    int orderId = 0, tomatoLine = 0, minceLine = 0, riceLine = 0;
};

// Lines are matched by product: tomato goes from 10 to 7, mince stays, rice is deleted and beans
// are inserted. The answer No leaves the changed tomato line marked as sent.
TEST_F(EditedOrderTest, LinesMatchedByProductAndAnsweredNo)
{
    int asked = 0;
    // Tomato changed, mince unchanged, rice removed (although sent), pepper-like new line of a
    // product stored nowhere else.
    const int beans = db.addProduct(QStringLiteral("Barbunya"), QStringLiteral("KURU GIDA"), grocer);
    const SaveResult r = store(edited({line(tomato, 7, grocer, true), line(mince, 2, meat), line(beans, 3, grocer)}), 1,
                               ResendAnswer::No, &asked);
    EXPECT_EQ(r.status, SaveStatus::Saved);
    // One question for the whole save, not one for each line.
    EXPECT_EQ(asked, 1);
    // The rows of tomato and mince keep their ids, so they were updated in place or left alone,
    // not written anew.
    EXPECT_EQ(idOf(tomato), tomatoLine);
    EXPECT_EQ(idOf(mince), minceLine);
    EXPECT_EQ(linesOf(orderId),
              (QStringList{QStringLiteral("%1:7:%2:1").arg(tomato).arg(grocer),
                           QStringLiteral("%1:2:%2:0").arg(mince).arg(meat),
                           QStringLiteral("%1:3:%2:0").arg(beans).arg(grocer)}));
}

// "Evet" tells the suppliers of the changes: only a sent line whose quantity
// changed goes again (as a change); an unchanged sent line stays sent.
TEST_F(EditedOrderTest, YesMarksChangedLinesNotSent)
{
    // Tomato keeps its 10 and so stays sent; rice goes from 5 to 6 and is set back to not sent.
    // Mince is missing from the draft and is therefore deleted.
    store(edited({line(tomato, 10, grocer, true), line(rice, 6, grocer, true)}), 1, ResendAnswer::Yes);
    EXPECT_EQ(linesOf(orderId),
              (QStringList{QStringLiteral("%1:10:%2:1").arg(tomato).arg(grocer),
                           QStringLiteral("%1:6:%2:0").arg(rice).arg(grocer)}));
    EXPECT_EQ(idOf(tomato), tomatoLine);
    // The supplier had 5 of the rice: kept for the notice until it is told.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MIKTAR FROM DEGISIKLIK WHERE SIPHARID=%1 AND IPTAL=0").arg(riceLine))
                  .toDouble(),
              5.0);
}

// Cancel does not undo the save as a whole: the header with the new number is kept and only the
// lines stay as they were. The tomato quantity remains 10 instead of 99, and the mince and rice
// lines absent from the draft are not deleted.
TEST_F(EditedOrderTest, CancelRewritesOnlyTheHeader)
{
    OrderDraft d = edited({line(tomato, 99, grocer, true)});
    d.number = QStringLiteral("YENİ-NO");
    const SaveResult r = store(d, 1, ResendAnswer::Cancel);
    EXPECT_EQ(r.status, SaveStatus::Cancelled);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIPARISNO FROM SIPARIS")).toString(), QStringLiteral("YENİ-NO"));
    EXPECT_EQ(linesOf(orderId).size(), 3);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MIKTAR FROM SIPHAR WHERE ID=%1").arg(tomatoLine)).toDouble(), 10);
}

// The stored order has sent tomato and rice lines, but the draft has none, so dropping them brings
// no question. The prepared answer is Cancel: had it been asked for, the lines would have stayed
// unchanged.
TEST_F(EditedOrderTest, NoQuestionWithoutSentLines)
{
    int asked = 0;
    store(edited({line(mince, 4, meat)}), 1, ResendAnswer::Cancel, &asked);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(linesOf(orderId), QStringList{QStringLiteral("%1:4:%2:0").arg(mince).arg(meat)});
}

TEST_F(EditedOrderTest, SameProductTwiceEndsWithTheLaterQuantity)
{
    // The picker can add a product again with another supplier.
    store(edited(
        {line(mince, 2, meat), line(mince, 8, grocer), line(tomato, 1, grocer, true), line(rice, 5, grocer, true)}));
    // Both mince lines of the draft end in the one stored row: the quantity 8 comes from the later
    // line, while the supplier stays the one stored before.
    EXPECT_EQ(linesOf(orderId),
              (QStringList{QStringLiteral("%1:1:%2:1").arg(tomato).arg(grocer),
                           QStringLiteral("%1:8:%2:0").arg(mince).arg(meat),
                           QStringLiteral("%1:5:%2:1").arg(rice).arg(grocer)}));
}

// Tests the plan on its own, without a database. Product 7 comes twice and becomes one insert with
// the later quantity 4 and the first supplier 3. The line without a product is not merged with
// anything, which gives two inserts.
TEST(LinePlan, NewLinesOfOneProductBecomeOneRow)
{
    const LinePlan plan =
        PlanLineWrites({}, {{7, 1.0, 3, false}, {7, 4.0, 5, false}, {QVariant(), 2.0, QVariant(), false}}, false);
    ASSERT_EQ(plan.inserts.size(), 2);
    EXPECT_EQ(plan.inserts[0].quantity, 4.0);
    EXPECT_EQ(plan.inserts[0].supplierId.toInt(), 3);
    EXPECT_TRUE(plan.inserts[1].productId.isNull());
    // With no stored lines given there is nothing to change or remove.
    EXPECT_TRUE(plan.updates.isEmpty());
    EXPECT_TRUE(plan.deletes.isEmpty());
}

} // namespace

// --- Two workstations saving at the same moment ------------------------------

namespace {

// One workstation's side, run in a process of its own by the test below: saves
// `VT_SAVE_ROUNDS` new orders on the shared file, each under the number the
// window would propose, proposing again when the other one took it first.
constexpr int kWorkerBranch = 1;

// A number taken by the other process is an expected outcome and is counted apart; only failures
// make the worker fail.
struct WorkerTally {
    int saved = 0;
    int numberTaken = 0;
    QStringList failures;
};

} // namespace

// The DISABLED_ prefix keeps this out of a normal run. The test below starts it by name in a child
// process and passes its input through environment variables.
TEST(ConcurrentSaveWorker, DISABLED_SavesOrders)
{
    const QString file = qEnvironmentVariable("VT_SAVE_FILE");
    const int rounds = qEnvironmentVariableIntValue("VT_SAVE_ROUNDS");
    const QString who = qEnvironmentVariable("VT_SAVE_WHO");
    // The existence of this file is the starting signal. The worker looks for it up to 3000 times,
    // 5 ms apart, so after about 15 seconds it goes ahead without it.
    const QString start = qEnvironmentVariable("VT_SAVE_START");
    ASSERT_FALSE(file.isEmpty());
    vt::db::Connection c = TempDatabase::open(file, QStringLiteral("worker"));
    // Both processes start saving at the same moment.
    for (int i = 0; i < 3000 && !QFileInfo::exists(start); ++i)
        QThread::msleep(5);

    WorkerTally tally;
    for (int round = 0; round < rounds; ++round) {
        bool done = false;
        // If all 300 attempts lose their number, the round ends without an entry in failures. The
        // parent still notices, because it compares the saved count with the rounds.
        for (int attempt = 0; attempt < 300 && !done; ++attempt) {
            OrderDraft d;
            // Proposing and storing are separate steps, so the other process can take the number
            // in between. It is therefore proposed anew on each attempt. Both workers use the same
            // branch and user name, which makes them compete for the same numbers.
            d.number = NextOrderNumber(c, kWorkerBranch, QStringLiteral("ORTAK ŞUBE"), QStringLiteral("KASA"));
            d.date = QDateTime::currentDateTime();
            d.branchName = QStringLiteral("ORTAK ŞUBE");
            d.note = who;
            // Differs between the workers, unlike the name in the number, so the parent can count
            // the orders of each.
            d.savedBy = who;
            // Ids 1 and 2 are the products and 1 the supplier that the parent adds to its fresh
            // database. Two different products give two rows per order.
            d.lines = {{1, 1.5, 1, false}, {2, round + 1.0, 1, false}};
            try {
                const SaveResult r = StoreOrder(c, d, vt::codes::RoleBranchManager, QTime(), {});
                if (r.status == SaveStatus::Saved) {
                    ++tally.saved;
                    done = true;
                } else if (r.status == SaveStatus::NumberInUse) {
                    // The pause below is random, under 3 ms after the first loss and under 30 ms
                    // from the tenth on.
                    ++tally.numberTaken;
                    // A person proposes again after a moment, not in lockstep
                    // with the other workstation's next save (which on a server
                    // with a fair lock queue would otherwise win every time).
                    // The pause grows while it keeps losing, so that a fast
                    // neighbour cannot win every round in a row.
                    QThread::usleep(QRandomGenerator::global()->bounded(3000 * qMin(attempt + 1, 10)));
                } else {
                    // Any other status is final: the round is given up and not tried again, and so
                    // is one that ends in a DbError.
                    tally.failures << QStringLiteral("status %1").arg(int(r.status));
                    done = true;
                }
            } catch (const vt::db::DbError& e) {
                tally.failures << e.message();
                done = true;
            }
        }
    }
    c.remove();
    // The parent reads this line with a regular expression, so the two have to be changed
    // together.
    std::printf("TALLY saved=%d taken=%d failed=%d\n", tally.saved, tally.numberTaken, int(tally.failures.size()));
    for (const QString& f : tally.failures)
        std::printf("FAILURE %s\n", f.toUtf8().constData());
    std::fflush(stdout);
    // A failed expectation gives the process a non-zero exit code, which the parent checks too.
    EXPECT_TRUE(tally.failures.isEmpty());
}

// Each worker saves 200 orders of two lines, so a full run leaves 400 orders with 400 different
// numbers and 800 lines.
TEST(ConcurrentSaves, TwoProcessesSavingAtOnceNeverFailAndKeepNumbersUnique)
{
    TempDatabase db;
    // The worker uses a fixed branch id, so the test stops here if the database gave another one.
    ASSERT_EQ(db.addBranch(QStringLiteral("ORTAK ŞUBE")), kWorkerBranch);
    const int supplier = db.addSupplier(QStringLiteral("TEDARİKÇİ"));
    db.addProduct(QStringLiteral("DOMATES"), QStringLiteral("SEBZE"), supplier);
    db.addProduct(QStringLiteral("BİBER"), QStringLiteral("SEBZE"), supplier);
    // The file must not exist yet; it lies beside the database, in the folder of this test.
    const QString start = db.dir() + QStringLiteral("/start");
    const int rounds = 200;

    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> workers;
    for (const QString who : {QStringLiteral("A"), QStringLiteral("B")}) {
        auto p = std::make_unique<QProcess>();
        // Starts from the environment of this process, so the workers keep its other settings and
        // get the four variables on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VT_SAVE_FILE"), db.path());
        env.insert(QStringLiteral("VT_SAVE_ROUNDS"), QString::number(rounds));
        env.insert(QStringLiteral("VT_SAVE_WHO"), who);
        env.insert(QStringLiteral("VT_SAVE_START"), start);
        p->setProcessEnvironment(env);
        // Puts error output and normal output into one stream, so a failure message below shows
        // all that the worker wrote.
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same executable again; the filter limits it to the worker, otherwise it would
        // start this test once more.
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=ConcurrentSaveWorker.DISABLED_SavesOrders")});
        ASSERT_TRUE(p->waitForStarted());
        workers.push_back(std::move(p));
    }
    QThread::msleep(300); // both have opened the file
    // Creating the empty file releases both workers; its content is never read.
    QFile(start).open(QIODevice::WriteOnly);

    int saved = 0;
    for (auto& p : workers) {
        // Up to ten minutes for each worker. Waiting for one does not hold up the other, as both
        // are already running.
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString out = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("TALLY saved=(\\d+) taken=(\\d+) failed=(\\d+)")).match(out);
        ASSERT_TRUE(m.hasMatch()) << out.toStdString();
        EXPECT_EQ(m.captured(3).toInt(), 0) << out.toStdString();
        // Also catches a round that ran out of attempts, which the worker does not list as a
        // failure.
        EXPECT_EQ(m.captured(1).toInt(), rounds) << out.toStdString();
        saved += m.captured(1).toInt();
    }
    // The database started without orders, so the rows must match the reported saves exactly. The
    // distinct count beside it shows that no number was given twice.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS")).toInt(), saved);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SIPARISNO) FROM SIPARIS")).toInt(), saved);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPHAR")).toInt(), 2 * saved);
    // Every order has both of its lines: no save was left half-way.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE (SELECT COUNT(*) FROM SIPHAR "
                                       "WHERE SIPARISID=SIPARIS.ID)<>2"))
                  .toInt(),
              0);
    // The total alone could hide one worker saving for the other, so each name is counted by
    // itself.
    for (const QString who : {QStringLiteral("A"), QStringLiteral("B")})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM SIPARIS WHERE KAYDEDEN='%1'").arg(who)).toInt(),
                  rounds);
}
