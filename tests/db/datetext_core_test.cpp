// Every window, sheet and mail shows dates as dd.MM.yyyy and dates with their
// time as dd.MM.yyyy HH:mm, whichever way the database hands the value over.
#include "db/DateText.h"
#include "db/RowSetModel.h"

#include <gtest/gtest.h>

using namespace vt;

namespace {

// A value as the database may hand it over, with the texts expected for it as a date and as a date
// with time. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits or underscores.
struct StoredCase {
    const char* name;
    QVariant value;
    const char* date;
    const char* dateTime;
};

class StoredDates : public ::testing::TestWithParam<StoredCase> { };

TEST_P(StoredDates, ShownInTheOneFormat)
{
    const StoredCase& c = GetParam();
    EXPECT_EQ(dateTextOf(c.value), QString::fromUtf8(c.date));
    EXPECT_EQ(dateTimeTextOf(c.value), QString::fromUtf8(c.dateTime));
}

// Seconds are dropped, so 06:53:09 shows as 06:53, and a date without a time shows 00:00. Null and
// empty values give an empty text, while a text that is no date is shown unchanged.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredDates,
    ::testing::Values(
        StoredCase{"EmbeddedText", QVariant(QStringLiteral("2026-12-05 06:53:09")), "05.12.2026", "05.12.2026 06:53"},
        StoredCase{"IsoText", QVariant(QStringLiteral("2026-12-05T18:07:00.250")), "05.12.2026", "05.12.2026 18:07"},
        StoredCase{"ServerDateTime", QVariant(QDateTime(QDate(2027, 1, 2), QTime(0, 0))), "02.01.2027",
                   "02.01.2027 00:00"},
        StoredCase{"DateOnly", QVariant(QDate(2026, 3, 9)), "09.03.2026", "09.03.2026 00:00"},
        StoredCase{"Null", QVariant(), "", ""}, StoredCase{"Empty", QVariant(QString()), "", ""},
        StoredCase{"NotADate", QVariant(QStringLiteral("yarın")), "yarın", "yarın"}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST(DateText, GridsWithoutAFormatterUseTheSameFormats)
{
    // Takes the date type from the value: a QDateTime shows its time, a QDate does not.
    EXPECT_EQ(db::RowSetModel::defaultText(QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7))),
              QStringLiteral("15.12.2026 09:41"));
    EXPECT_EQ(db::RowSetModel::defaultText(QDate(2026, 12, 15)), QStringLiteral("15.12.2026"));
    // An invalid date gives an empty text.
    EXPECT_EQ(dateText(QDate()), QString());
    EXPECT_EQ(dateFormat(), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(dateTimeFormat(), QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace
