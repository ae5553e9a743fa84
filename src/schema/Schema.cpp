#include "schema/Schema.h"

namespace vt::schema {

// Column types follow the server script (sqlserver.sql) so that the embedded
// database reports the same declared types; SQLite keeps text and numbers by
// affinity, dates are stored as "yyyy-MM-dd HH:mm:ss" text and times as "HH:mm:ss".
QStringList sqliteStatements(bool turkishCollation)
{
    QStringList statements = {
        QStringLiteral("CREATE TABLE SUBELER ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "SUBE NVARCHAR(200)%C,"
                       "PASSW NVARCHAR(200)%C,"
                       "BASKAGOR BIT,"
                       "BASKATEKRAR BIT)"),
        QStringLiteral("CREATE TABLE KULLANICILAR ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "ADI NVARCHAR(50)%C,"
                       "SUBEID INT,"
                       "YETKI SMALLINT,"
                       "PASSW NVARCHAR(200)%C)"),
        QStringLiteral("CREATE TABLE TEDARIKCI ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "UNVAN NVARCHAR(500)%C,"
                       "MAIL NVARCHAR(500)%C,"
                       "MAIL2 NVARCHAR(500)%C,"
                       "GSM NVARCHAR(10)%C,"
                       "ADRES NVARCHAR(500)%C,"
                       "YONTEM NVARCHAR(4)%C)"),
        QStringLiteral("CREATE TABLE URUNLER ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "ADI NVARCHAR(250)%C,"
                       "BIRIM NVARCHAR(10)%C,"
                       "TED_ID INT,"
                       "DEPARTMAN NVARCHAR(100)%C)"),
        QStringLiteral("CREATE TABLE SIPARIS ("
                       "ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "SUBEID INT,"
                       "TARIH DATETIME,"
                       "TEKRARSAYI INT,"
                       "NOTLAR NVARCHAR%C,"
                       "ISLENDI BIT,"
                       "SIPARISNO NVARCHAR(100)%C,"
                       "KAYDEDEN NVARCHAR(50)%C,"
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
                       "SMSUSER NVARCHAR(50)%C,"
                       "SMSPASS NVARCHAR(50)%C,"
                       "SMSBASLIK NVARCHAR(50)%C,"
                       "MAILUSER NVARCHAR(50)%C,"
                       "MAILPASS NVARCHAR(50)%C,"
                       "MAILSMTP NVARCHAR(50)%C,"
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
    // Texts sort by the Turkish alphabet, as under the server's Turkish collation.
    const QString collation = turkishCollation ? QStringLiteral(" COLLATE TR") : QString();
    for (QString& statement : statements)
        statement.replace(QStringLiteral("%C"), collation);
    return statements;
}

QStringList tableNames()
{
    return {QStringLiteral("SUBELER"), QStringLiteral("KULLANICILAR"), QStringLiteral("TEDARIKCI"),
            QStringLiteral("URUNLER"),  QStringLiteral("SIPARIS"),      QStringLiteral("SIPHAR"),
            QStringLiteral("AYARLAR")};
}

} // namespace vt::schema
