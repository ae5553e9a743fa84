// The Turkish causes of SQL Server's failures: its native numbers (one or
// several joined by ';') and the driver's English texts; nothing unknown
// leaves a user with the English text alone.
#include "db/DbError.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(SqlServerCauses, EveryFailureHasATurkishCause)
{
    const struct {
        const char* codes;
        const char* text;
        const char* causeStart;
    } cases[] = {
        {"208", "Invalid object name 'SIPHAR'.", "Veritabanında programın kullandığı bir tablo yok"},
        {"2627", "Violation of UNIQUE KEY constraint 'UQ_SIPARISNO'.", "Bu kayıt başka bir iş istasyonunda"},
        {"3621;2601", "The statement has been terminated. Cannot insert duplicate key row",
         "Bu kayıt başka bir iş istasyonunda"},
        {"229", "The INSERT permission was denied on the object 'SIPARIS'.", "Veritabanı kullanıcısının bu işlem için yetkisi yok"},
        {"8152", "String or binary data would be truncated.", "Girilen metin veritabanındaki alana sığmıyor"},
        {"2628", "String or binary data would be truncated in table 'SUBELER', column 'SUBE'.",
         "Girilen metin veritabanındaki alana sığmıyor"},
        {"", "[FreeTDS][SQL Server]Error converting characters into server's character set. Some character(s) could "
             "not be converted",
         "Metindeki bazı karakterler veritabanının karakter kümesinde yok"},
        {"20004", "[FreeTDS][SQL Server]Read from the server failed", "Veritabanı sunucusuyla bağlantı kesildi"},
        {"0", "[FreeTDS][SQL Server]Communication link failure", "Veritabanı sunucusuyla bağlantı kesildi"},
        {"8114", "Error converting data type nvarchar to int.", "SQL Server bu işlemi yapamadı"},
        {"", "", "SQL Server bu işlemi yapamadı"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString cause = db::sqlServerErrorCause(QString::fromUtf8(c.codes), QString::fromUtf8(c.text));
        EXPECT_TRUE(cause.startsWith(QString::fromUtf8(c.causeStart))) << cause.toStdString();
    }
}
