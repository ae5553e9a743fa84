/*
 * Keeps a fixed list of English texts with their Turkish replacements and answers lookups by the
 * English text. The list is the source; installGridTexts() copies it into a hash, and gridText()
 * reads that hash alone. Until the copy is made the hash is empty, so a lookup gives the English
 * text back: "Rows" stays "Rows" before installation and becomes "Satırlar" after it. The hash and
 * the flag are shared by the whole process without a lock, so installation has to be finished
 * before another thread asks for a text.
 */
#include "ui/GridTexts.h"

#include <QHash>

namespace vt {

// The list is built on the first call and lives until the program ends, so callers may hold on to
// the reference. It keeps the written order, which the hash filled from it does not.
const QList<GridText>& gridTextTable()
{
    // The English side is a lookup key and must match the requested text character for character,
    // including case, "&", brackets and line breaks: "and" gives "ve" while "AND" gives "VE". A
    // "%s" has to stay in both texts, and the lookup must come before it is filled in, since the
    // filled text is no longer a key. The "&" marks the shortcut letter, which may differ between
    // the languages: "&Add Condition" answers to A, "&Koşul ekle" to K.
    static const QList<GridText> table = {
        {QStringLiteral("Cannot create recursive levels"), QStringLiteral("Yinelemeli seviyeler oluşturamazsınız")},
        {QStringLiteral("Delete record?"), QStringLiteral("Kayıt silinsin mi ?")},
        {QStringLiteral("Delete all selected records?"), QStringLiteral("Seçili tüm kayıtlar silinsin mi ?")},
        {QStringLiteral("<No data to display>"), QStringLiteral("<Gösterilecek kayıt yok>")},
        {QStringLiteral("Click here to add a new row"), QStringLiteral("Yeni satır eklemek için buraya tıklayın")},
        {QStringLiteral("<Filter is Empty>"), QStringLiteral("<Filtre boş>")},
        {QStringLiteral("Customization"), QStringLiteral("Özelleştirme")},
        {QStringLiteral("Columns"), QStringLiteral("Sütunlar")},
        {QStringLiteral("Drag a column header here to group by that column"),
         QStringLiteral("Gruplamak istediğiniz kolonu buraya sürükleyin")},
        {QStringLiteral("Customize..."), QStringLiteral("Özelleştir")},
        {QStringLiteral("Click here to show/hide/move columns"),
         QStringLiteral("Görünür sütunları seçmek için tıklayın")},
        {QStringLiteral("Bands"), QStringLiteral("Bantlar")},
        {QStringLiteral("Click here to show/hide/move bands"), QStringLiteral("Görünür bantları seçmek için tıklayın")},
        {QStringLiteral("Rows"), QStringLiteral("Satırlar")},
        {QStringLiteral("Missing an intermediary component!\r\nPlease add a %s component to the form."),
         QStringLiteral("Bulunamayan aracı bileşen!\r\nLütfen bir %s bileşeni forma ekleyin.")},
        {QStringLiteral("No grid control"), QStringLiteral("cxGrid yok")},
        {QStringLiteral("No component"), QStringLiteral("Bileşen yok")},
        {QStringLiteral("Import error"), QStringLiteral("İçe aktarım hatası")},
        {QStringLiteral("No grid view"), QStringLiteral("Grid görünümü yok")},
        {QStringLiteral("equals"), QStringLiteral("eşit")},
        {QStringLiteral("does not equal"), QStringLiteral("eşit değil")},
        {QStringLiteral("is less than"), QStringLiteral("küçük")},
        {QStringLiteral("is less than or equal to"), QStringLiteral("küçük veya eşit")},
        {QStringLiteral("is greater than"), QStringLiteral("büyük")},
        {QStringLiteral("is greater than or equal to"), QStringLiteral("büyük veya eşit")},
        {QStringLiteral("like"), QStringLiteral("içerir")},
        {QStringLiteral("not like"), QStringLiteral("içermez")},
        {QStringLiteral("between"), QStringLiteral("arasında")},
        {QStringLiteral("not between"), QStringLiteral("arasında değil")},
        {QStringLiteral("in"), QStringLiteral("içinde olan")},
        {QStringLiteral("not in"), QStringLiteral("içinde olmayan")},
        {QStringLiteral("yesterday"), QStringLiteral("dün")},
        {QStringLiteral("today"), QStringLiteral("bugün")},
        {QStringLiteral("tomorrow"), QStringLiteral("yarın")},
        {QStringLiteral("last week"), QStringLiteral("geçen hafta")},
        {QStringLiteral("last month"), QStringLiteral("geçen ay")},
        {QStringLiteral("last year"), QStringLiteral("geçen sene")},
        {QStringLiteral("this week"), QStringLiteral("bu hafta")},
        {QStringLiteral("this month"), QStringLiteral("bu ay")},
        {QStringLiteral("this year"), QStringLiteral("bu sene")},
        {QStringLiteral("next week"), QStringLiteral("gelecek hafta")},
        {QStringLiteral("next month"), QStringLiteral("gelecek ay")},
        {QStringLiteral("next year"), QStringLiteral("gelecek sene")},
        {QStringLiteral("and"), QStringLiteral("ve")},
        {QStringLiteral("or"), QStringLiteral("veya")},
        {QStringLiteral("not"), QStringLiteral("değil")},
        {QStringLiteral("blank"), QStringLiteral("boş")},
        {QStringLiteral("is blank"), QStringLiteral("boşluk")},
        {QStringLiteral("is not blank"), QStringLiteral("boşluk değil")},
        {QStringLiteral("begins with"), QStringLiteral("ile başlayan")},
        {QStringLiteral("does not begin with"), QStringLiteral("ile başlamayan")},
        {QStringLiteral("ends with"), QStringLiteral("ile biten")},
        {QStringLiteral("does not end with"), QStringLiteral("ile bitmeyen")},
        {QStringLiteral("contains"), QStringLiteral("içeren")},
        {QStringLiteral("does not contain"), QStringLiteral("içermeyen")},
        {QStringLiteral("(All)"), QStringLiteral("Hepsi")},
        {QStringLiteral("(Custom...)"), QStringLiteral("Özel...")},
        {QStringLiteral("(Blanks)"), QStringLiteral("(Boş olanlar)")},
        {QStringLiteral("(NonBlanks)"), QStringLiteral("(Boş olmayanlar)")},
        {QStringLiteral("AND"), QStringLiteral("VE")},
        {QStringLiteral("OR"), QStringLiteral("VEYA")},
        {QStringLiteral("NOT AND"), QStringLiteral("VE DEĞİL")},
        {QStringLiteral("NOT OR"), QStringLiteral("VEYA DEĞİL")},
        {QStringLiteral("Filter"), QStringLiteral("Filtre")},
        {QStringLiteral("&Add Condition"), QStringLiteral("&Koşul ekle")},
        {QStringLiteral("Add &Group"), QStringLiteral("&Grup ekle")},
        {QStringLiteral("&Remove Row"), QStringLiteral("&Satır kaldır")},
        {QStringLiteral("Clear &All"), QStringLiteral("Hepsini &temizle")},
        {QStringLiteral("press the button to add a new condition"),
         QStringLiteral("yeni koşul eklemek için tuşa basın")},
        {QStringLiteral("applies to the following conditions"), QStringLiteral("aşağıdaki koşulları uygulayın")},
        {QStringLiteral("<root>"), QStringLiteral("<kök>")},
        {QStringLiteral("<empty>"), QStringLiteral("<boş>")},
        {QStringLiteral("Cannot filter from the data source"), QStringLiteral("Kaynaktan filtrelenemiyor")},
        {QStringLiteral("Custom Filter"), QStringLiteral("Özel filtre")},
        {QStringLiteral("Invalid value"), QStringLiteral("Geçersiz değer")},
        {QStringLiteral("Use"), QStringLiteral("Kullan")},
        {QStringLiteral("to represent any single character"), QStringLiteral("tek karakteri temsil etmek için")},
        {QStringLiteral("to represent any series of characters"),
         QStringLiteral("peş peşe karakterleri temsil etmek için")},
        {QStringLiteral("AND"), QStringLiteral("VE")},
        {QStringLiteral("OR"), QStringLiteral("VEYA")},
        {QStringLiteral("Show rows where:"), QStringLiteral("Satırları goster")},
        {QStringLiteral("Filter builder"), QStringLiteral("Filtre hazırlayıcı")},
        {QStringLiteral("untitled.flt"), QStringLiteral("isimsiz.flt")},
        {QStringLiteral("Open an existing filter"), QStringLiteral("Filtre aç")},
        {QStringLiteral("Save the active filter to file"), QStringLiteral("Geçerli filtreyi kaydet")},
        {QStringLiteral("Save &As..."), QStringLiteral("&Farklı kaydet")},
        {QStringLiteral("&Open..."), QStringLiteral("&Aç...")},
        {QStringLiteral("&Apply"), QStringLiteral("&Uygula")},
        {QStringLiteral("OK"), QStringLiteral("Tamam")},
        {QStringLiteral("Cancel"), QStringLiteral("İptal")},
        {QStringLiteral("Filters (*.flt)|*.flt"), QStringLiteral("Filtreler (*.flt)|*.flt")},
    };
    return table;
}

namespace {
// Says whether the copy was made, so that callers need not infer it from the content of the hash.
bool installed = false;
// Reached through a function so that the hash is constructed on first use. Code that runs during
// the start-up of other source files can then call gridText() without depending on the order in
// which globals are initialised.
QHash<QString, QString>& texts()
{
    static QHash<QString, QString> map;
    return map;
}
} // namespace

// Running it again does no harm: the same keys are written with the same values. Texts that a
// caller fetched earlier are separate strings and stay English, so it has to run before they are
// read.
void installGridTexts()
{
    // insert() overwrites an existing key, so for an English text listed twice the later row
    // counts. "AND" and "OR" do occur twice, with equal translations, so their order makes no
    // difference; a new duplicate with another translation would replace the earlier one
    // everywhere.
    for (const GridText& t : gridTextTable())
        texts().insert(t.english, t.turkish);
    // Set after the loop, so the flag is not raised while the hash is still being filled.
    installed = true;
}

bool gridTextsInstalled()
{
    return installed;
}

// The argument serves as both key and fallback, so a text without an entry comes back unchanged
// rather than empty. "equals" gives "eşit", but "Equals" has no entry and stays as it is.
QString gridText(const QString& english)
{
    return texts().value(english, english);
}

} // namespace vt
