/*
 * Builds the SQL that creates and extends the business database, as ordered lists of single
 * statements for SQLite, PostgreSQL and SQL Server. The functions only return text; the caller
 * runs it, one entry after the other. The full SQLite and PostgreSQL lists join three parts: the
 * base tables, the history part (YETIMADAY and the triggers that keep it) and the record part (the
 * ILETIM tables and DEGISIKLIK). SQL Server has the history and record parts only. Two further
 * functions add columns to existing tables that the full lists already contain, so a change to
 * such a column has to be made in both places and in each dialect.
 */
#include "schema/Schema.h"

namespace vt::schema {

// Column types follow the server script (sqlserver.sql) so that the embedded
// database reports the same declared types; SQLite keeps text and numbers by
// affinity, dates are stored as "yyyy-MM-dd HH:mm:ss" text and times as "HH:mm:ss".
// No column names a collation of the program's own: the Turkish order is asked
// for in the queries (SqlDialect::textOrder), so that the standard sqlite3 tool
// can check, dump and repair the file.
QStringList sqliteStatements()
{
    // Tables come before their indexes, and the history part follows SIPARIS and SIPHAR because
    // its triggers are attached to them. No foreign keys are declared, so a SIPHAR line can name
    // an order that does not exist; YETIMADAY is there to list such keys. AUTOINCREMENT keeps
    // SQLite from giving a deleted order's ID to a new one, which would otherwise take over lines
    // left behind. The UNIQUE rule on SIPARISNO still allows many orders without a number, since
    // SQLite treats NULLs as different from each other. GSM has text affinity, so a leading zero
    // is kept.
    return QStringList{
               QStringLiteral("CREATE TABLE SUBELER ("
                              "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "SUBE NVARCHAR(200),"
                              "PASSW NVARCHAR(200),"
                              "BASKAGOR BIT,"
                              "BASKATEKRAR BIT)"),
               QStringLiteral("CREATE TABLE KULLANICILAR ("
                              "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "ADI NVARCHAR(50),"
                              "SUBEID INT,"
                              "YETKI SMALLINT,"
                              "PASSW NVARCHAR(200))"),
               QStringLiteral("CREATE TABLE TEDARIKCI ("
                              "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "UNVAN NVARCHAR(500),"
                              "MAIL NVARCHAR(500),"
                              "MAIL2 NVARCHAR(500),"
                              "GSM NVARCHAR(10),"
                              "ADRES NVARCHAR(500),"
                              "YONTEM NVARCHAR(4))"),
               QStringLiteral("CREATE TABLE URUNLER ("
                              "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "ADI NVARCHAR(250),"
                              "BIRIM NVARCHAR(10),"
                              "TED_ID INT,"
                              "DEPARTMAN NVARCHAR(100))"),
               QStringLiteral("CREATE TABLE SIPARIS ("
                              "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "SUBEID INT,"
                              "TARIH DATETIME,"
                              "TEKRARSAYI INT,"
                              "NOTLAR NVARCHAR,"
                              "ISLENDI BIT,"
                              "SIPARISNO NVARCHAR(100),"
                              "KAYDEDEN NVARCHAR(50),"
                              "KAYITANAHTARI NVARCHAR(40),"
                              "CONSTRAINT UQ_SIPARIS_SIPARISNO UNIQUE (SIPARISNO))"),
               QStringLiteral("CREATE TABLE SIPHAR ("
                              "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "SIPARISID INT,"
                              "URUNID INT,"
                              "MIKTAR FLOAT,"
                              "TED_ID INT,"
                              "DURUM BIT,"
                              "ILETIM_TARIHI DATETIME)"),
               QStringLiteral("CREATE TABLE AYARLAR ("
                              "SMSUSER NVARCHAR(50),"
                              "SMSPASS NVARCHAR(50),"
                              "SMSBASLIK NVARCHAR(50),"
                              "MAILUSER NVARCHAR(50),"
                              "MAILPASS NVARCHAR(50),"
                              "MAILSMTP NVARCHAR(50),"
                              "MAILPORT INT,"
                              "SMSTURKCE BIT,"
                              "SONSAAT TIME)"),
               QStringLiteral("CREATE INDEX IX_KULLANICILAR_SUBEID ON KULLANICILAR (SUBEID)"),
               QStringLiteral("CREATE INDEX IX_SIPARIS_TARIH ON SIPARIS (TARIH)"),
               QStringLiteral("CREATE INDEX IX_SIPARIS_SUBEID ON SIPARIS (SUBEID)"),
               QStringLiteral("CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI)"),
               QStringLiteral("CREATE INDEX IX_SIPHAR_SIPARISID ON SIPHAR (SIPARISID)"),
               QStringLiteral("CREATE INDEX IX_SIPHAR_TED_ID ON SIPHAR (TED_ID)"),
               QStringLiteral("CREATE INDEX IX_SIPHAR_URUNID ON SIPHAR (URUNID)"),
           }
    + historySqliteStatements() + recordSqliteStatements();
}

namespace {

// An order ID k is an orphan when exactly one of "an order k" and "a line of
// k" exists. Each trigger asks that again for the keys its statement touched;
// the first line of a new order takes the order's key out again.
QString orphanRecheckSqlite(const QString& key)
{
    // The key is an SQL expression such as NEW.ID, not a value, and arg puts it in at every %1.
    // The DELETE comes first, so a key that is still an orphan ends with one row and not two.
    // EXISTS gives 0 or 1 in SQLite, which makes <> an exclusive or. Inserting order 7 without
    // lines gives 1 <> 0 and stores 7; its first line gives 1 <> 1, so 7 is deleted and not stored
    // again. A NULL key deletes nothing and is kept out by IS NOT NULL.
    return QStringLiteral(
               "DELETE FROM YETIMADAY WHERE SIPARISID=%1; "
               "INSERT INTO YETIMADAY (SIPARISID) SELECT %1 WHERE %1 IS NOT NULL AND "
               "EXISTS (SELECT 1 FROM SIPARIS WHERE ID=%1) <> EXISTS (SELECT 1 FROM SIPHAR WHERE SIPARISID=%1); ")
        .arg(key);
}

} // namespace

// Can follow the base tables of a new database or be run on one that already has orders. The
// triggers see only later changes, so rows already present need orphanSeedStatement as well.
// YETIMADAY is created before the triggers, because every insert into SIPARIS or SIPHAR fails once
// a trigger writes to a table that is not there.
QStringList historySqliteStatements()
{
    // SQLite has row triggers only and takes one event per trigger, so the helper builds one
    // trigger for each event and repeats the recheck for each key the event touches.
    const auto trigger = [](const QString& name, const QString& event, const QStringList& keys) {
        QString body;
        for (const QString& key : keys)
            body += orphanRecheckSqlite(key);
        // Each recheck ends with a semicolon and a space, so END can follow the body directly. The
        // three-argument arg fills all the places in one pass and does not look for place marks
        // inside the inserted body.
        return QStringLiteral("CREATE TRIGGER %1 AFTER %2 FOR EACH ROW BEGIN %3END").arg(name, event, body);
    };
    // An update asks about both the old and the new key: moving the only line of order 7 to order
    // 8 can make 7 an orphan and stop 8 from being one. UPDATE OF limits these triggers to
    // statements that set the key column, so changing a quantity or a note costs no recheck.
    return {
        QStringLiteral("CREATE INDEX IX_SIPARIS_SUBEID_TARIH ON SIPARIS (SUBEID, TARIH)"),
        QStringLiteral("CREATE TABLE YETIMADAY (SIPARISID INT NOT NULL)"),
        QStringLiteral("CREATE INDEX IX_YETIMADAY_SIPARISID ON YETIMADAY (SIPARISID)"),
        trigger(QStringLiteral("TR_SIPARIS_YETIM_EKLE"), QStringLiteral("INSERT ON SIPARIS"),
                {QStringLiteral("NEW.ID")}),
        trigger(QStringLiteral("TR_SIPARIS_YETIM_SIL"), QStringLiteral("DELETE ON SIPARIS"),
                {QStringLiteral("OLD.ID")}),
        trigger(QStringLiteral("TR_SIPARIS_YETIM_DEGIS"), QStringLiteral("UPDATE OF ID ON SIPARIS"),
                {QStringLiteral("OLD.ID"), QStringLiteral("NEW.ID")}),
        trigger(QStringLiteral("TR_SIPHAR_YETIM_EKLE"), QStringLiteral("INSERT ON SIPHAR"),
                {QStringLiteral("NEW.SIPARISID")}),
        trigger(QStringLiteral("TR_SIPHAR_YETIM_SIL"), QStringLiteral("DELETE ON SIPHAR"),
                {QStringLiteral("OLD.SIPARISID")}),
        trigger(QStringLiteral("TR_SIPHAR_YETIM_DEGIS"), QStringLiteral("UPDATE OF SIPARISID ON SIPHAR"),
                {QStringLiteral("OLD.SIPARISID"), QStringLiteral("NEW.SIPARISID")}),
    };
}

// PostgreSQL: statement triggers see the rows a statement inserted or deleted
// as a table (one call for the lines of an order written in one statement);
// a changed key is rare and asked per row.
QStringList historyPostgreSqlStatements()
{
    // The order matters: PostgreSQL checks the body of an SQL function when it is created, so
    // YETIMADAY has to exist before YETIMADAY_DENETLE, and each trigger needs its function. Three
    // lines of order 7 arrive as {7,7,7}; DISTINCT makes that one row. The names YENI and ESKI in
    // the functions must match the REFERENCING clauses of the triggers. Key updates use row
    // triggers because PostgreSQL does not allow transition tables together with a column list;
    // TG_LEVEL tells the two forms apart. A statement that touches no rows passes an empty array
    // and changes nothing. RETURN NULL is fine, as the result of an AFTER trigger is ignored.
    return {
        QStringLiteral("CREATE INDEX IX_SIPARIS_SUBEID_TARIH ON SIPARIS (SUBEID, TARIH)"),
        QStringLiteral("CREATE TABLE YETIMADAY ( SIPARISID integer NOT NULL )"),
        QStringLiteral("CREATE INDEX IX_YETIMADAY_SIPARISID ON YETIMADAY (SIPARISID)"),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION YETIMADAY_DENETLE(ANAHTAR integer[]) RETURNS void LANGUAGE sql AS $$ "
            "DELETE FROM YETIMADAY WHERE SIPARISID = ANY (ANAHTAR); "
            "INSERT INTO YETIMADAY (SIPARISID) SELECT K FROM (SELECT DISTINCT unnest(ANAHTAR) AS K) A "
            "WHERE K IS NOT NULL AND EXISTS (SELECT 1 FROM SIPARIS WHERE ID = K) "
            "<> EXISTS (SELECT 1 FROM SIPHAR WHERE SIPARISID = K); $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION YETIMADAY_SIPARIS() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF TG_LEVEL = 'ROW' THEN PERFORM YETIMADAY_DENETLE(ARRAY[OLD.ID, NEW.ID]); "
                       "ELSIF TG_OP = 'INSERT' THEN PERFORM YETIMADAY_DENETLE(ARRAY(SELECT ID FROM YENI)); "
                       "ELSE PERFORM YETIMADAY_DENETLE(ARRAY(SELECT ID FROM ESKI)); END IF; "
                       "RETURN NULL; END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION YETIMADAY_SIPHAR() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF TG_LEVEL = 'ROW' THEN PERFORM YETIMADAY_DENETLE(ARRAY[OLD.SIPARISID, NEW.SIPARISID]); "
                       "ELSIF TG_OP = 'INSERT' THEN PERFORM YETIMADAY_DENETLE(ARRAY(SELECT SIPARISID FROM YENI)); "
                       "ELSE PERFORM YETIMADAY_DENETLE(ARRAY(SELECT SIPARISID FROM ESKI)); END IF; "
                       "RETURN NULL; END $$"),
        QStringLiteral("CREATE TRIGGER TR_SIPARIS_YETIM_EKLE AFTER INSERT ON SIPARIS REFERENCING NEW TABLE AS YENI "
                       "FOR EACH STATEMENT EXECUTE FUNCTION YETIMADAY_SIPARIS()"),
        QStringLiteral("CREATE TRIGGER TR_SIPARIS_YETIM_SIL AFTER DELETE ON SIPARIS REFERENCING OLD TABLE AS ESKI "
                       "FOR EACH STATEMENT EXECUTE FUNCTION YETIMADAY_SIPARIS()"),
        QStringLiteral("CREATE TRIGGER TR_SIPARIS_YETIM_DEGIS AFTER UPDATE OF ID ON SIPARIS FOR EACH ROW "
                       "WHEN (OLD.ID IS DISTINCT FROM NEW.ID) EXECUTE FUNCTION YETIMADAY_SIPARIS()"),
        QStringLiteral("CREATE TRIGGER TR_SIPHAR_YETIM_EKLE AFTER INSERT ON SIPHAR REFERENCING NEW TABLE AS YENI "
                       "FOR EACH STATEMENT EXECUTE FUNCTION YETIMADAY_SIPHAR()"),
        QStringLiteral("CREATE TRIGGER TR_SIPHAR_YETIM_SIL AFTER DELETE ON SIPHAR REFERENCING OLD TABLE AS ESKI "
                       "FOR EACH STATEMENT EXECUTE FUNCTION YETIMADAY_SIPHAR()"),
        QStringLiteral("CREATE TRIGGER TR_SIPHAR_YETIM_DEGIS AFTER UPDATE OF SIPARISID ON SIPHAR FOR EACH ROW "
                       "WHEN (OLD.SIPARISID IS DISTINCT FROM NEW.SIPARISID) EXECUTE FUNCTION YETIMADAY_SIPHAR()"),
    };
}

// SQL Server: one trigger per table over the keys in inserted and deleted.
QStringList historySqlServerStatements()
{
    // One trigger serves all three events, since inserted and deleted are both readable in each,
    // with one of them empty for a plain insert or delete. Each CREATE TRIGGER must be the first
    // statement of its batch in SQL Server, so the entries cannot be joined into one call.
    const auto trigger = [](const QString& name, const QString& table, const QString& key) {
        // The early RETURN skips updates that leave the key column alone. It first asks for rows
        // in both inserted and deleted, because UPDATE() is also false for a DELETE, and without
        // that test deletes would never be rechecked. UNION drops repeated keys, so ten lines of
        // one order give one row. T-SQL cannot compare two EXISTS results directly, hence the CASE
        // expressions that turn them into 1 and 0. NOCOUNT keeps the trigger's own row counts from
        // reaching the client beside those of the statement that fired it.
        return QStringLiteral(
                   "CREATE TRIGGER %1 ON %2 AFTER INSERT, UPDATE, DELETE AS BEGIN SET NOCOUNT ON "
                   "IF EXISTS (SELECT 1 FROM inserted) AND EXISTS (SELECT 1 FROM deleted) AND NOT UPDATE(%3) RETURN "
                   "DELETE FROM YETIMADAY WHERE SIPARISID IN (SELECT %3 FROM inserted UNION SELECT %3 FROM deleted) "
                   "INSERT INTO YETIMADAY (SIPARISID) SELECT A.K FROM (SELECT %3 AS K FROM inserted UNION "
                   "SELECT %3 FROM deleted) A WHERE A.K IS NOT NULL AND (CASE WHEN EXISTS (SELECT 1 FROM SIPARIS "
                   "WHERE SIPARIS.ID=A.K) THEN 1 ELSE 0 END) <> (CASE WHEN EXISTS (SELECT 1 FROM SIPHAR WHERE "
                   "SIPHAR.SIPARISID=A.K) THEN 1 ELSE 0 END) END")
            .arg(name, table, key);
    };
    // The key is ID in SIPARIS but SIPARISID in SIPHAR; both hold order IDs, so the two triggers
    // can share YETIMADAY. The index on it serves the DELETE that each recheck starts with.
    return {
        QStringLiteral("CREATE INDEX IX_SIPARIS_SUBEID_TARIH ON SIPARIS (SUBEID, TARIH)"),
        QStringLiteral("CREATE TABLE YETIMADAY ( SIPARISID int NOT NULL )"),
        QStringLiteral("CREATE INDEX IX_YETIMADAY_SIPARISID ON YETIMADAY (SIPARISID)"),
        trigger(QStringLiteral("TR_SIPARIS_YETIM"), QStringLiteral("SIPARIS"), QStringLiteral("ID")),
        trigger(QStringLiteral("TR_SIPHAR_YETIM"), QStringLiteral("SIPHAR"), QStringLiteral("SIPARISID")),
    };
}

// Fills YETIMADAY for the rows that were there before the triggers. The first half finds orders
// without lines, the second finds lines whose order is gone; UNION reduces three lines of a
// missing order 9 to a single row. The SQL is plain enough for all three dialects. It deletes
// nothing first, so it expects an empty YETIMADAY: a second run would store each orphan again.
QString orphanSeedStatement()
{
    return QStringLiteral(
        "INSERT INTO YETIMADAY (SIPARISID) SELECT ID FROM SIPARIS WHERE NOT EXISTS (SELECT 1 FROM "
        "SIPHAR WHERE SIPHAR.SIPARISID=SIPARIS.ID) UNION SELECT SIPARISID FROM SIPHAR WHERE "
        "SIPARISID IS NOT NULL AND NOT EXISTS (SELECT 1 FROM SIPARIS WHERE SIPARIS.ID=SIPHAR.SIPARISID)");
}

// The record tables name orders, lines and suppliers by number only, without foreign keys, so
// their rows stay when the row they point to is deleted. ILETIM has its own UNVAN, and DEGISIKLIK
// its own branch, day, supplier and product columns, so both can be read without a join to the
// current data.
QStringList recordSqliteStatements()
{
    // The unique index on ILETIMKILIT lets the database itself refuse a second row for the same
    // TED_ID and GUN, whichever session writes it. Both columns are NOT NULL because NULLs would
    // count as different and pass the index. SQLite compares GUN as text here, so a day must be
    // written in the same form each time: "2025-03-03" and "2025-03-03 00:00:00" would be two
    // rows.
    return {
        QStringLiteral("CREATE TABLE ILETIM ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "CALISMA NVARCHAR(40),"
                       "TARIH DATETIME,"
                       "GUN DATETIME,"
                       "KULLANICI NVARCHAR(50),"
                       "TED_ID INT,"
                       "UNVAN NVARCHAR(500),"
                       "KANAL NVARCHAR(10),"
                       "ALICI NVARCHAR(1000),"
                       "KABUL BIT,"
                       "NEDENKODU NVARCHAR(30),"
                       "NEDEN NVARCHAR(1000),"
                       "TEKNIK NVARCHAR(2000),"
                       "KOD NVARCHAR(250))"),
        QStringLiteral("CREATE TABLE ILETIMHAR ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "ILETIMID INT,"
                       "SIPHARID INT,"
                       "SIPARISID INT,"
                       "MIKTAR FLOAT,"
                       "ISARETLENDI BIT,"
                       "ONCEKI FLOAT,"
                       "IPTAL BIT)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_TARIH ON ILETIM (TARIH)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_TED_ID ON ILETIM (TED_ID, TARIH)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_GUN ON ILETIM (GUN)"),
        QStringLiteral("CREATE INDEX IX_ILETIMHAR_ILETIMID ON ILETIMHAR (ILETIMID)"),
        QStringLiteral("CREATE INDEX IX_ILETIMHAR_SIPHARID ON ILETIMHAR (SIPHARID)"),
        QStringLiteral("CREATE TABLE ILETIMKILIT ("
                       "TED_ID INT NOT NULL,"
                       "GUN DATETIME NOT NULL,"
                       "CALISMA NVARCHAR(40),"
                       "ISTASYON NVARCHAR(100),"
                       "KULLANICI NVARCHAR(50),"
                       "TARIH DATETIME,"
                       "BITIS DATETIME)"),
        QStringLiteral("CREATE UNIQUE INDEX UX_ILETIMKILIT ON ILETIMKILIT (TED_ID, GUN)"),
        QStringLiteral("CREATE TABLE DEGISIKLIK ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "SIPHARID INT,"
                       "SIPARISID INT,"
                       "SUBEID INT,"
                       "GUN DATETIME,"
                       "TED_ID INT,"
                       "URUNID INT,"
                       "MIKTAR FLOAT,"
                       "IPTAL BIT,"
                       "TARIH DATETIME,"
                       "KULLANICI NVARCHAR(50),"
                       "ILETIMID INT)"),
        QStringLiteral("CREATE INDEX IX_DEGISIKLIK_GUN ON DEGISIKLIK (GUN)"),
        QStringLiteral("CREATE INDEX IX_DEGISIKLIK_SIPHARID ON DEGISIKLIK (SIPHARID)"),
    };
}

// The statements of postgresql.sql, in its order (the schema test runs both
// and compares the tables they make).
QStringList postgreSqlStatements()
{
    // Flags are smallint because PostgreSQL does not compare a boolean with 0 or 1, as queries can
    // do with BIT elsewhere. GENERATED BY DEFAULT accepts an explicit ID, but such an insert does
    // not move the sequence on. IX_SIPARIS_GUN has no partner in the SQLite list and helps only
    // queries that use the same date_trunc expression; it can be built because TARIH has no time
    // zone, which keeps that expression immutable. The history part has to stay behind SIPARIS and
    // SIPHAR here too.
    return QStringList{
               QStringLiteral("CREATE TABLE SUBELER ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, SUBE "
                              "varchar(200), PASSW varchar(200), BASKAGOR smallint, BASKATEKRAR smallint )"),
               QStringLiteral("CREATE TABLE KULLANICILAR ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                              "ADI varchar(50), SUBEID integer, YETKI smallint, PASSW varchar(200) )"),
               QStringLiteral("CREATE INDEX IX_KULLANICILAR_SUBEID ON KULLANICILAR (SUBEID)"),
               QStringLiteral("CREATE TABLE TEDARIKCI ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, UNVAN "
                              "varchar(500), MAIL varchar(500), MAIL2 varchar(500), GSM varchar(10), ADRES "
                              "varchar(500), YONTEM varchar(4) )"),
               QStringLiteral("CREATE TABLE URUNLER ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ADI "
                              "varchar(250), BIRIM varchar(10), TED_ID integer, DEPARTMAN varchar(100) )"),
               QStringLiteral("CREATE TABLE SIPARIS ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, SUBEID "
                              "integer, TARIH timestamp(3), TEKRARSAYI integer, NOTLAR text, ISLENDI smallint, "
                              "SIPARISNO varchar(100), KAYDEDEN varchar(50), KAYITANAHTARI varchar(40) )"),
               QStringLiteral(
                   "CREATE UNIQUE INDEX UQ_SIPARIS_SIPARISNO ON SIPARIS (SIPARISNO) WHERE SIPARISNO IS NOT NULL"),
               QStringLiteral("CREATE INDEX IX_SIPARIS_TARIH ON SIPARIS (TARIH)"),
               QStringLiteral("CREATE INDEX IX_SIPARIS_GUN ON SIPARIS (date_trunc('day', TARIH))"),
               QStringLiteral("CREATE INDEX IX_SIPARIS_SUBEID ON SIPARIS (SUBEID)"),
               QStringLiteral("CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI) WHERE "
                              "KAYITANAHTARI IS NOT NULL"),
               QStringLiteral("CREATE TABLE SIPHAR ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                              "SIPARISID integer, URUNID integer, MIKTAR double precision, TED_ID integer, DURUM "
                              "smallint, ILETIM_TARIHI timestamp(3) )"),
               QStringLiteral("CREATE INDEX IX_SIPHAR_SIPARISID ON SIPHAR (SIPARISID)"),
               QStringLiteral("CREATE INDEX IX_SIPHAR_TED_ID ON SIPHAR (TED_ID)"),
               QStringLiteral("CREATE INDEX IX_SIPHAR_URUNID ON SIPHAR (URUNID)"),
               QStringLiteral("CREATE TABLE AYARLAR ( SMSUSER varchar(50), SMSPASS varchar(50), SMSBASLIK varchar(50), "
                              "MAILUSER varchar(50), MAILPASS varchar(50), MAILSMTP varchar(50), MAILPORT integer, "
                              "SMSTURKCE smallint, SONSAAT time(0) )"),
           }
    + historyPostgreSqlStatements() + recordPostgreSqlStatements();
}

// Has the same tables, columns and indexes as recordSqliteStatements, so a new column belongs in
// both. The lengths count here: PostgreSQL refuses a TEKNIK text of more than 2000 characters,
// while SQLite would store it whole. Text has to be cut to size before it is written.
QStringList recordPostgreSqlStatements()
{
    return {
        QStringLiteral("CREATE TABLE ILETIM ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, CALISMA "
                       "varchar(40), TARIH timestamp(3), GUN timestamp(3), KULLANICI varchar(50), TED_ID integer, "
                       "UNVAN varchar(500), KANAL varchar(10), ALICI varchar(1000), KABUL smallint, NEDENKODU "
                       "varchar(30), NEDEN varchar(1000), TEKNIK varchar(2000), KOD varchar(250) )"),
        QStringLiteral("CREATE INDEX IX_ILETIM_TARIH ON ILETIM (TARIH)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_TED_ID ON ILETIM (TED_ID, TARIH)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_GUN ON ILETIM (GUN)"),
        QStringLiteral(
            "CREATE TABLE ILETIMHAR ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, ILETIMID "
            "integer, SIPHARID integer, SIPARISID integer, MIKTAR double precision, ISARETLENDI smallint, ONCEKI "
            "double precision, IPTAL smallint )"),
        QStringLiteral("CREATE INDEX IX_ILETIMHAR_ILETIMID ON ILETIMHAR (ILETIMID)"),
        QStringLiteral("CREATE INDEX IX_ILETIMHAR_SIPHARID ON ILETIMHAR (SIPHARID)"),
        QStringLiteral(
            "CREATE TABLE ILETIMKILIT ( TED_ID integer NOT NULL, GUN timestamp(3) NOT NULL, CALISMA varchar(40), "
            "ISTASYON varchar(100), KULLANICI varchar(50), TARIH timestamp(3), BITIS timestamp(3) )"),
        QStringLiteral("CREATE UNIQUE INDEX UX_ILETIMKILIT ON ILETIMKILIT (TED_ID, GUN)"),
        QStringLiteral("CREATE TABLE DEGISIKLIK ( ID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, SIPHARID "
                       "integer, SIPARISID integer, SUBEID integer, GUN timestamp(3), TED_ID integer, URUNID integer, "
                       "MIKTAR double precision, IPTAL smallint, TARIH timestamp(3), KULLANICI varchar(50), ILETIMID "
                       "integer )"),
        QStringLiteral("CREATE INDEX IX_DEGISIKLIK_GUN ON DEGISIKLIK (GUN)"),
        QStringLiteral("CREATE INDEX IX_DEGISIKLIK_SIPHARID ON DEGISIKLIK (SIPHARID)"),
    };
}

// The same tables in the SQL Server form of sqlserver.sql.
QStringList recordSqlServerStatements()
{
    // NULL is spelled out on each optional column, so the result does not depend on the session's
    // default for new columns. The primary keys carry names, as SQL Server would otherwise make up
    // a different one in each database. GUN is a datetime and the unique index compares it whole,
    // so two rows for one day collide only when their time part is equal too.
    return {
        QStringLiteral(
            "CREATE TABLE ILETIM ( ID int IDENTITY(1,1) NOT NULL CONSTRAINT PK_ILETIM PRIMARY KEY, CALISMA "
            "nvarchar(40) NULL, TARIH datetime NULL, GUN datetime NULL, KULLANICI nvarchar(50) NULL, TED_ID int NULL, "
            "UNVAN nvarchar(500) NULL, KANAL nvarchar(10) NULL, ALICI nvarchar(1000) NULL, KABUL bit NULL, NEDENKODU "
            "nvarchar(30) NULL, NEDEN nvarchar(1000) NULL, TEKNIK nvarchar(2000) NULL, KOD nvarchar(250) NULL )"),
        QStringLiteral("CREATE INDEX IX_ILETIM_TARIH ON ILETIM (TARIH)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_TED_ID ON ILETIM (TED_ID, TARIH)"),
        QStringLiteral("CREATE INDEX IX_ILETIM_GUN ON ILETIM (GUN)"),
        QStringLiteral(
            "CREATE TABLE ILETIMHAR ( ID int IDENTITY(1,1) NOT NULL CONSTRAINT PK_ILETIMHAR PRIMARY KEY, ILETIMID int "
            "NULL, SIPHARID int NULL, SIPARISID int NULL, MIKTAR float NULL, ISARETLENDI bit NULL, ONCEKI float NULL, "
            "IPTAL bit NULL )"),
        QStringLiteral("CREATE INDEX IX_ILETIMHAR_ILETIMID ON ILETIMHAR (ILETIMID)"),
        QStringLiteral("CREATE INDEX IX_ILETIMHAR_SIPHARID ON ILETIMHAR (SIPHARID)"),
        QStringLiteral(
            "CREATE TABLE ILETIMKILIT ( TED_ID int NOT NULL, GUN datetime NOT NULL, CALISMA nvarchar(40) NULL, "
            "ISTASYON nvarchar(100) NULL, KULLANICI nvarchar(50) NULL, TARIH datetime NULL, BITIS datetime NULL )"),
        QStringLiteral("CREATE UNIQUE INDEX UX_ILETIMKILIT ON ILETIMKILIT (TED_ID, GUN)"),
        QStringLiteral("CREATE TABLE DEGISIKLIK ( ID int IDENTITY(1,1) NOT NULL CONSTRAINT PK_DEGISIKLIK PRIMARY KEY, "
                       "SIPHARID int NULL, SIPARISID int NULL, SUBEID int NULL, GUN datetime NULL, TED_ID int NULL, "
                       "URUNID int NULL, MIKTAR float NULL, IPTAL bit NULL, TARIH datetime NULL, KULLANICI "
                       "nvarchar(50) NULL, ILETIMID int NULL )"),
        QStringLiteral("CREATE INDEX IX_DEGISIKLIK_GUN ON DEGISIKLIK (GUN)"),
        QStringLiteral("CREATE INDEX IX_DEGISIKLIK_SIPHARID ON DEGISIKLIK (SIPHARID)"),
    };
}

// Has to be kept in step with the CREATE TABLE entries of the three record lists. YETIMADAY is
// neither here nor in tableNames, so code that walks both lists does not meet it. PostgreSQL folds
// unquoted names to lower case, so a comparison with its catalogue must ignore case.
QStringList recordTableNames()
{
    return {QStringLiteral("ILETIM"), QStringLiteral("ILETIMHAR"), QStringLiteral("ILETIMKILIT"),
            QStringLiteral("DEGISIKLIK")};
}

// Extends record tables that were made without ONCEKI and IPTAL. The create lists above already
// contain both, so on a new database these statements fail with a duplicate column. Rows already
// stored get NULL in the two columns, which readers have to tell apart from 0.
QStringList noticeColumnStatements(SqlDialect::Kind kind)
{
    switch (kind) {
    case SqlDialect::PostgreSql:
        return {QStringLiteral("ALTER TABLE ILETIMHAR ADD COLUMN ONCEKI double precision"),
                QStringLiteral("ALTER TABLE ILETIMHAR ADD COLUMN IPTAL smallint"),
                QStringLiteral("ALTER TABLE ILETIM ALTER COLUMN KANAL TYPE varchar(10)")};
    case SqlDialect::SqlServer:
        // SQL Server takes ADD without the word COLUMN. NULL is repeated in ALTER COLUMN because
        // leaving it out lets the session's settings decide whether the column may be empty.
        return {QStringLiteral("ALTER TABLE ILETIMHAR ADD ONCEKI float NULL"),
                QStringLiteral("ALTER TABLE ILETIMHAR ADD IPTAL bit NULL"),
                QStringLiteral("ALTER TABLE ILETIM ALTER COLUMN KANAL nvarchar(10) NULL")};
    // SQLite leaves the switch for the shared return below. It gets two statements instead of
    // three, as it has no command to change a column's type.
    case SqlDialect::Sqlite:
        break;
    }
    // SQLite keeps any length in a NVARCHAR(4) column.
    return {QStringLiteral("ALTER TABLE ILETIMHAR ADD COLUMN ONCEKI FLOAT"),
            QStringLiteral("ALTER TABLE ILETIMHAR ADD COLUMN IPTAL BIT")};
}

// The base tables, in the order in which sqliteStatements creates them: a table comes after those
// its ID columns point to, such as SIPHAR after SIPARIS, URUNLER and TEDARIKCI. AYARLAR is the
// only one without an ID column, so code that handles the tables alike cannot count on one.
QStringList tableNames()
{
    return {QStringLiteral("SUBELER"), QStringLiteral("KULLANICILAR"), QStringLiteral("TEDARIKCI"),
            QStringLiteral("URUNLER"), QStringLiteral("SIPARIS"),      QStringLiteral("SIPHAR"),
            QStringLiteral("AYARLAR")};
}

// Adds KAYITANAHTARI to a SIPARIS table that lacks it, then the unique index, which needs the
// column to exist. With the index in place, a second order with the same key is refused by the
// database. Orders already stored get NULL and must not collide with each other. The full lists
// already have both the column and the index, so this is not for a new database.
QStringList saveKeyStatements(SqlDialect::Kind kind)
{
    switch (kind) {
    case SqlDialect::PostgreSql:
        return {QStringLiteral("ALTER TABLE SIPARIS ADD COLUMN KAYITANAHTARI varchar(40)"),
                QStringLiteral("CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI) "
                               "WHERE KAYITANAHTARI IS NOT NULL")};
    case SqlDialect::SqlServer:
        // The WHERE clause is essential here: SQL Server counts NULLs as equal in a unique index,
        // so with two or more old orders, all without a key, an unfiltered index could not be
        // created. In PostgreSQL, where NULLs differ, the same clause only leaves those rows out
        // of the index.
        return {QStringLiteral("ALTER TABLE SIPARIS ADD KAYITANAHTARI nvarchar(40) NULL"),
                QStringLiteral("CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI) "
                               "WHERE KAYITANAHTARI IS NOT NULL")};
    case SqlDialect::Sqlite:
        break;
    }
    // No filter is needed, since SQLite lets any number of NULLs into a unique index. The index
    // has to be a statement of its own, because SQLite does not accept UNIQUE on an added column.
    return {QStringLiteral("ALTER TABLE SIPARIS ADD COLUMN KAYITANAHTARI NVARCHAR(40)"),
            QStringLiteral("CREATE UNIQUE INDEX UX_SIPARIS_KAYITANAHTARI ON SIPARIS (KAYITANAHTARI)")};
}

} // namespace vt::schema
