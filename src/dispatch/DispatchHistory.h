#pragma once

// Reading the dispatch record (ILETIM, ILETIMHAR) by the statements of
// DispatchRecord.h for the dispatch window's history: the attempts of a day by
// supplier, and the attempts that carried one order line. Nothing here shows
// anything.

#include "db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace vt::dispatch {

// One ILETIM row as the history shows it.
struct RecordedAttempt {
    qlonglong id = 0;
    QString run; // CALISMA
    QDateTime at; // TARIH
    QString user; // KULLANICI
    int supplierId = 0; // TED_ID
    QString supplier; // UNVAN then
    QString channel; // KANAL: "SMS" / "MAIL" / "TELEFON"
    QString recipients; // ALICI
    bool accepted = false;
    // No answer recorded (KABUL NULL): on the wire now, or lost with its run.
    bool unknown = false;
    QString reasonCode; // NEDENKODU
    QString reason; // NEDEN
    QString technical; // TEKNIK
    QString code; // KOD: gateway result code or Message-ID
    int lineCount = 0; // ILETIMHAR rows of the attempt
    // For the history of one line: the quantity it carried and whether this
    // attempt marked the line sent.
    double quantity = 0;
    bool marked = false;
};

// The attempts of the runs of `day` (ILETIM.GUN), newest first.
QList<RecordedAttempt> ReadDayAttempts(const db::Connection& connection, const QDate& day);
// The attempts that carried the order line SIPHAR.ID = `lineId`, newest first.
QList<RecordedAttempt> ReadLineAttempts(const db::Connection& connection, qlonglong lineId);

// The suppliers whose latest attempt of the day (on any channel) was not
// accepted and that got no accepted message after it: "resend only what
// failed" for the day. In the order of their first appearance, newest first.
QList<int> SuppliersFailedLast(const QList<RecordedAttempt>& dayAttempts);

// "SMS" / "E-posta" / "Telefon" for ILETIM.KANAL.
QString recordedChannelCaption(const QString& kanal);

} // namespace vt::dispatch
