#pragma once

// The dispatch record: one ILETIM row per attempt per supplier and channel,
// and one ILETIMHAR row per order line the attempt carried.
//
//   ILETIM     ID, CALISMA (the run: one text for all its attempts), TARIH (when
//              the answer came: server time when written as it comes, the
//              workstation's time of the answer when written from the local
//              journal), GUN (the day dispatched),
//              KULLANICI, TED_ID, UNVAN (the supplier's title then), KANAL
//              ("SMS" / "MAIL"), ALICI (recipients, comma separated), KABUL
//              (1 accepted, 0 not), NEDENKODU (failureKindCode), NEDEN (the
//              Turkish reason), TEKNIK (technical text), KOD (gateway result
//              code or the e-mail's Message-ID)
//   ILETIMHAR  ID, ILETIMID, SIPHARID, SIPARISID, MIKTAR (as sent),
//              ISARETLENDI (1 when this attempt marked the line sent)
//
// Indexes: ILETIM (TARIH), ILETIM (TED_ID, TARIH), ILETIM (GUN),
// ILETIMHAR (ILETIMID), ILETIMHAR (SIPHARID).

#include "db/Connection.h"
#include "dispatch/RunSummary.h"

namespace vt::dispatch {

// Creates the record tables and their indexes when the database lacks them
// (a database made before the record existed); does nothing otherwise.
void EnsureRecordTables(const db::Connection& connection);

// ILETIM.NEDENKODU of an attempt written ahead of its message (KABUL NULL).
QString sendingCode();

// Before a message leaves: writes the attempt (channel, recipients, the lines
// it carries) with KABUL NULL, in the caller's transaction, and returns the new
// ILETIM.ID. MarkAndRecord gives it its answer; a row left so is an attempt
// whose outcome is unknown.
qlonglong WriteAhead(const db::Connection& connection, const QString& runId, const QDate& day, const QString& user,
                     int supplierId, const QString& supplierTitle, const ChannelAttempt& attempt);

// Writes one attempt with its lines in the caller's transaction and returns
// the new ILETIM.ID. TARIH is the server's time, or attempt.at when
// `atServerTime` is false (an attempt written later from the local journal).
// ILETIMHAR.ISARETLENDI is each line's `marked`.
qlonglong WriteAttempt(const db::Connection& connection, const QString& runId, const QDate& day, const QString& user,
                       int supplierId, const QString& supplierTitle, const ChannelAttempt& attempt,
                       bool atServerTime = true);

// In the caller's transaction: marks sent (DURUM=1, ILETIM_TARIHI) each line an
// accepted attempt carried that still holds what was sent (same row, product
// and quantity), closes the orders left without an un-sent line (ISLENDI=1),
// and writes every attempt to the record: an attempt written ahead (recordId
// set) gets its answer, unless it has one already (then neither it nor its
// lines are touched); the others are inserted. An attempt of kind Unknown is
// recorded with KABUL NULL. Each carried line's `marked` and each
// attempt's recordId are set; lines an accepted attempt carried that could not
// be marked (changed or deleted meanwhile) go to `changed`. Returns the number
// of lines marked. `fromJournal`: the times are the attempts' own (at), not the
// server's clock.
int MarkAndRecord(const db::Connection& connection, QList<ChannelAttempt>& attempts, QList<CarriedLine>& changed,
                  const QString& runId, const QDate& day, const QString& user, int supplierId,
                  const QString& supplierTitle, bool fromJournal = false);

// An attempt of the day left without an answer (KABUL NULL).
struct UnknownAttempt {
    QString runId;
    int supplierId = 0;
    QString title;
    ChannelAttempt attempt; // kind Unknown, recordId, channel, recipients, at, lines (id, order, quantity)
};
// Every attempt of the day (ILETIM.GUN) without an answer, oldest first.
QList<UnknownAttempt> UnknownAttempts(const db::Connection& connection, const QDate& day);

enum class UnknownDecision { Resend, CountAsSent };
// The user's decision on an attempt whose outcome is unknown, in a
// transaction of its own. CountAsSent: accepted, and the lines it carried that
// still hold the quantity that went are marked sent; Resend: a failure of kind
// Unknown, its lines stay unsent for the next run. Returns the lines marked
// (0 also when the attempt had been decided already).
int ResolveUnknown(const db::Connection& connection, qlonglong recordId, UnknownDecision decision, const QString& user);

// The record's statements for the history view; each binds the values named.
// Attempts of a supplier, newest first (:TED_ID, :BAS, :BIT as dialect day starts).
QString SupplierHistorySql(const SqlDialect& dialect);
// Attempts that carried an order line, newest first (:SIPHARID).
QString LineHistorySql(const SqlDialect& dialect);
// Attempts of a day's run(s), newest first (:GUN as a dialect day start).
// Each statement gives ID, CALISMA, TARIH, GUN, KULLANICI, TED_ID, UNVAN, KANAL,
// ALICI, KABUL, NEDENKODU, NEDEN, TEKNIK, KOD; the supplier's and the day's
// add SATIR (lines carried), the line's MIKTAR and ISARETLENDI.
QString DayHistorySql(const SqlDialect& dialect);

} // namespace vt::dispatch
