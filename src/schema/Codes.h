#pragma once

#include <QString>
#include <QStringList>

// Code values stored in the business database.
namespace vt::codes {

// KULLANICILAR.YETKI
enum Role : int { RoleStandard = 0, RoleBranchManager = 1, RoleAdministrator = 2 };
// The role of a stored YETKI; a value that is none of the three (NULL reads as
// 0) gets the narrowest rights.
inline Role roleOf(int stored)
{
    return stored == RoleBranchManager || stored == RoleAdministrator ? Role(stored) : RoleStandard;
}
inline QStringList roleCaptions()
{
    return {QStringLiteral("Standart"), QStringLiteral("Şube Yetkilisi"), QStringLiteral("Yönetici")};
}

// TEDARIKCI.YONTEM
inline const QString methodMail = QStringLiteral("Mail");
inline const QString methodSms = QStringLiteral("Sms");
inline const QString methodBoth = QStringLiteral("Tümü");

// URUNLER.BIRIM, in the order of the product form's list; the last entry is empty.
inline QStringList units()
{
    return {QStringLiteral("ADET"), QStringLiteral("ÇUVAL"), QStringLiteral("GRAM"),  QStringLiteral("KG"),
            QStringLiteral("KOLİ"), QStringLiteral("KOVA"),  QStringLiteral("LİTRE"), QString()};
}
inline const QString defaultUnit = QStringLiteral("ADET");

// URUNLER.TED_ID and SIPHAR.TED_ID when there is no supplier.
inline constexpr int noSupplier = -1;

} // namespace vt::codes
