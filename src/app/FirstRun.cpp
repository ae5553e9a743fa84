/*
 * Puts the first rows into a business database: either one branch with its administrator, or a
 * small linked demo set of branches, users, suppliers and products. Each of the two runs inside a
 * single inTransaction() call, because later rows carry the ids of earlier ones and make no sense
 * without them. FillDemoData() checks for existing rows itself, whereas CreateFirstAdministrator()
 * does not, so its caller has to ask HasNoUsers() first.
 */
#include "app/FirstRun.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "masterdata/PasswordCodec.h"
#include "schema/Codes.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace vt {

namespace {

// Returns the new row's id, which the callers need as SUBEID for the users of that branch; a plain
// execute would not supply it.
int insertBranch(const db::Connection& data, const QString& name, bool seeOthers, bool repeatOthers)
{
    return db::Query::insertReturningId(
        data,
        QStringLiteral(
            "INSERT INTO SUBELER (SUBE,PASSW,BASKAGOR,BASKATEKRAR) VALUES (:SUBE,:PASSW,:BASKAGOR,:BASKATEKRAR)"),
        {{QStringLiteral("SUBE"), name},
         {QStringLiteral("PASSW"), QString()},
         {QStringLiteral("BASKAGOR"), seeOthers},
         {QStringLiteral("BASKATEKRAR"), repeatOthers}});
}

void insertUser(const db::Connection& data, int branch, const QString& name, int role, const QString& password)
{
    // Encoding comes before the statement is built, so a password that cannot be encoded raises
    // DbError with nothing written for this user. The exception also leaves the caller's
    // inTransaction() block, where the branch has already been inserted.
    const std::optional<QString> stored = EncodePassword(password);
    if (!stored)
        throw db::DbError(PasswordCharactersProblem());
    db::Query q(
        data, QStringLiteral("INSERT INTO KULLANICILAR (ADI,SUBEID,YETKI,PASSW) VALUES (:ADI,:SUBEID,:YETKI,:PASSW)"));
    q.setParam(QStringLiteral("ADI"), name);
    q.setParam(QStringLiteral("SUBEID"), branch);
    q.setParam(QStringLiteral("YETKI"), role);
    q.setParam(QStringLiteral("PASSW"), *stored);
    q.execute();
}

// Reads the first column by position, so the alias in the SQL is free to change. A result without
// rows counts as 0.
int scalarInt(const db::Connection& data, const QString& sql)
{
    db::Query q(data, sql);
    q.open();
    return q.isEmpty() ? 0 : q.integer(q.fieldName(0));
}

} // namespace

// COUNT(*) gives one row even for an empty table, so 0 here really means that no user is stored.
bool HasNoUsers(const db::Connection& data)
{
    return scalarInt(data, QStringLiteral("SELECT COUNT(*) AS N FROM KULLANICILAR")) == 0;
}

// Does not look for existing users; a second call would try to add another branch and
// administrator.
void CreateFirstAdministrator(const db::Connection& data, const QString& branch, const QString& user,
                              const QString& password)
{
    data.inTransaction([&] {
        // The branch goes first because its id is part of the user's row. Both flags are on, as
        // for MERKEZ in the demo data.
        const int id = insertBranch(data, branch, true, true);
        insertUser(data, id, user, codes::RoleAdministrator, password);
    });
}

// Each branch name must be spelled exactly like a key of the branches hash in FillDemoData(),
// which is how a user finds its branch id. The passwords are plain text in this list; insertUser()
// encodes them before they are stored.
QList<DemoUser> demoUsers()
{
    return {
        {QStringLiteral("MERKEZ"), QStringLiteral("YÖNETİCİ"), QStringLiteral("1234"), codes::RoleAdministrator},
        {QStringLiteral("KADIKÖY ŞUBE"), QStringLiteral("AYŞE"), QStringLiteral("1111"), codes::RoleBranchManager},
        {QStringLiteral("KADIKÖY ŞUBE"), QStringLiteral("MEHMET"), QStringLiteral("2222"), codes::RoleStandard},
        {QStringLiteral("ÇANKAYA ŞUBE"), QStringLiteral("ZEYNEP"), QStringLiteral("3333"), codes::RoleStandard},
    };
}

// Returns false without writing when one of the four master tables already holds a row, and true
// after filling them.
bool FillDemoData(const db::Connection& data)
{
    // The four counts are added, so a single row anywhere is enough to refuse. After
    // CreateFirstAdministrator() on empty tables the sum is 1+1+0+0=2, and no demo data is added.
    const int existing =
        scalarInt(data,
                  QStringLiteral("SELECT (SELECT COUNT(*) FROM SUBELER)+(SELECT COUNT(*) FROM KULLANICILAR)"
                                 "+(SELECT COUNT(*) FROM TEDARIKCI)+(SELECT COUNT(*) FROM URUNLER) AS N"));
    if (existing > 0)
        return false;
    data.inTransaction([&] {
        // Maps each branch name to the id the database gave it, so the users below can be linked
        // by name.
        QHash<QString, int> branches;
        branches.insert(QStringLiteral("MERKEZ"), insertBranch(data, QStringLiteral("MERKEZ"), true, true));
        branches.insert(QStringLiteral("KADIKÖY ŞUBE"),
                        insertBranch(data, QStringLiteral("KADIKÖY ŞUBE"), true, false));
        branches.insert(QStringLiteral("ÇANKAYA ŞUBE"),
                        insertBranch(data, QStringLiteral("ÇANKAYA ŞUBE"), false, false));
        // QHash::value() gives 0 for an unknown name instead of failing, so a misspelled branch
        // would not be noticed at this point.
        for (const DemoUser& u : demoUsers())
            insertUser(data, branches.value(u.branch), u.name, u.role, u.password);

        struct Supplier {
            QString name, mail, mail2, gsm, address, method;
        };
        // The three rows cover the three ordering methods, and each has the contact its method
        // needs: a mail address, a GSM number, or both. The position in this array matters,
        // because the products refer to it.
        const Supplier suppliers[] = {
            {QStringLiteral("ANADOLU UN SANAYİ A.Ş."), QStringLiteral("siparis@anadolu-un.example"), QString(),
             QStringLiteral("          "), QStringLiteral("Organize Sanayi Bölgesi 3. Cadde No: 12\nKonya"),
             codes::methodMail},
            {QStringLiteral("EGE SÜT ÜRÜNLERİ"), QString(), QString(), QStringLiteral("5321234567"),
             QStringLiteral("Bornova / İzmir"), codes::methodSms},
            {QStringLiteral("MARMARA SEBZE MEYVE"), QStringLiteral("hal@marmara-sebze.example"),
             QStringLiteral("muhasebe@marmara-sebze.example"), QStringLiteral("5449876543"),
             QStringLiteral("Bayrampaşa Hali\nİstanbul"), codes::methodBoth},
        };
        // Ids are appended in array order, so supplierIds.at(i) belongs to suppliers[i].
        // Reordering the suppliers would silently reassign the products.
        QList<int> supplierIds;
        for (const Supplier& s : suppliers) {
            supplierIds << db::Query::insertReturningId(
                data,
                QStringLiteral("INSERT INTO TEDARIKCI (UNVAN,MAIL,MAIL2,GSM,ADRES,YONTEM) VALUES "
                               "(:UNVAN,:MAIL,:MAIL2,:GSM,:ADRES,:YONTEM)"),
                {{QStringLiteral("UNVAN"), s.name},
                 {QStringLiteral("MAIL"), s.mail},
                 {QStringLiteral("MAIL2"), s.mail2},
                 {QStringLiteral("GSM"), s.gsm},
                 {QStringLiteral("ADRES"), s.address},
                 {QStringLiteral("YONTEM"), s.method}});
        }

        struct Product {
            QString name, unit, department;
            int supplier; // index into supplierIds, -1 for none
        };
        // The last number must be -1 or an index from 0 to 2; a new supplier extends that range.
        const Product products[] = {
            {QStringLiteral("UN"), QStringLiteral("KG"), QStringLiteral("KURU GIDA"), 0},
            {QStringLiteral("ŞEKER"), QStringLiteral("KG"), QStringLiteral("KURU GIDA"), 0},
            {QStringLiteral("PİRİNÇ"), QStringLiteral("KG"), QStringLiteral("KURU GIDA"), 0},
            {QStringLiteral("MAKARNA"), QStringLiteral("KOLİ"), QStringLiteral("KURU GIDA"), 0},
            {QStringLiteral("SÜT"), QStringLiteral("LİTRE"), QStringLiteral("SÜT ÜRÜNLERİ"), 1},
            {QStringLiteral("YOĞURT"), QStringLiteral("KOVA"), QStringLiteral("SÜT ÜRÜNLERİ"), 1},
            {QStringLiteral("BEYAZ PEYNİR"), QStringLiteral("KG"), QStringLiteral("SÜT ÜRÜNLERİ"), 1},
            {QStringLiteral("DOMATES"), QStringLiteral("KG"), QStringLiteral("SEBZE MEYVE"), 2},
            {QStringLiteral("SOĞAN"), QStringLiteral("ÇUVAL"), QStringLiteral("SEBZE MEYVE"), 2},
            {QStringLiteral("PATATES"), QStringLiteral("ÇUVAL"), QStringLiteral("SEBZE MEYVE"), 2},
            {QStringLiteral("LİMON"), QStringLiteral("ADET"), QStringLiteral("SEBZE MEYVE"), 2},
            {QStringLiteral("AYRAN"), QStringLiteral("KOLİ"), QStringLiteral("İÇECEK"), -1},
        };
        // Nothing refers to a product's id in this function, so a plain execute() is enough here,
        // unlike for branches and suppliers.
        for (const Product& p : products) {
            db::Query q(
                data,
                QStringLiteral(
                    "INSERT INTO URUNLER (ADI,BIRIM,TED_ID,DEPARTMAN) VALUES (:ADI,:BIRIM,:TED_ID,:DEPARTMAN)"));
            q.setParam(QStringLiteral("ADI"), p.name);
            q.setParam(QStringLiteral("BIRIM"), p.unit);
            // The sign is tested first because at() must not be given -1. SÜT has index 1 and gets
            // the id returned for EGE SÜT ÜRÜNLERİ, while AYRAN has -1 and gets codes::noSupplier.
            q.setParam(QStringLiteral("TED_ID"), p.supplier < 0 ? codes::noSupplier : supplierIds.at(p.supplier));
            q.setParam(QStringLiteral("DEPARTMAN"), p.department);
            q.execute();
        }
    });
    return true;
}

} // namespace vt
