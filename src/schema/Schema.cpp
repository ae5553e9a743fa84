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
    return {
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
        QStringLiteral("CREATE INDEX IX_SIPHAR_SIPARISID ON SIPHAR (SIPARISID)"),
        QStringLiteral("CREATE INDEX IX_SIPHAR_TED_ID ON SIPHAR (TED_ID)"),
        QStringLiteral("CREATE INDEX IX_SIPHAR_URUNID ON SIPHAR (URUNID)"),
    };
}

QStringList tableNames()
{
    return {QStringLiteral("SUBELER"), QStringLiteral("KULLANICILAR"), QStringLiteral("TEDARIKCI"),
            QStringLiteral("URUNLER"),  QStringLiteral("SIPARIS"),      QStringLiteral("SIPHAR"),
            QStringLiteral("AYARLAR")};
}

} // namespace vt::schema
