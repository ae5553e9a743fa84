// The error box of a handler that a database error interrupted: the Turkish
// cause first, the driver's text under it for support.
#include "ScriptedPrompts.h"

#include "db/DbError.h"
#include "ui/Guard.h"
#include "ui/Prompts.h"

#include <gtest/gtest.h>

using namespace vt;

TEST(Guard, DatabaseErrorShowsItsCauseAndThenTheTechnicalText)
{
    struct Case {
        db::DbError error;
        QString shown;
    };
    const Case cases[] = {
        {db::DbError(QStringLiteral("database or disk is full (Satır getirilemedi)"),
                     db::embeddedErrorCause(13, QString())),
         QStringLiteral("Diskte yer kalmadığı için veritabanına yazılamadı. Diskte yer açıp işlemi yeniden deneyin."
                        "\n\nTeknik ayrıntı: database or disk is full (Satır getirilemedi)")},
        // The program's own Turkish messages have no cause and stay as they are.
        {db::DbError(QStringLiteral("Sunucu saati okunamadı.")), QStringLiteral("Sunucu saati okunamadı.")},
    };
    for (const Case& c : cases) {
        test::ScriptedPrompts prompts;
        prompts.expectMessage(c.shown, applicationTitle(), PromptIcon::Error, PromptButton::Ok);
        bool after = false;
        EXPECT_FALSE(guarded(nullptr, [&] {
            throw c.error;
            after = true;
        }));
        EXPECT_FALSE(after);
    }
}
