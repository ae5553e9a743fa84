#!/usr/bin/python3
"""Gives a demo database (velmora-tedarik --demo) eight weeks of orders and a
cut-off, so that the order window has suggestions and a countdown to show.

    docs/demo_history.py FILE [MINUTES]

FILE is the embedded database the demo filled; every branch gets an order on
each of the last eight weeks' days (today excluded) with the usual quantities
of a few products, varied a little from week to week; the cut-off (AYARLAR
SONSAAT) is set MINUTES (default 42) from now. Run it with the program closed.
"""
import datetime
import sqlite3
import sys

# Product: usual quantity on each weekday (Monday first); 0: not ordered.
USUAL = {
    "UN": (20, 20, 25, 20, 30, 35, 0),
    "ŞEKER": (5, 5, 5, 5, 8, 8, 0),
    "MAKARNA": (2, 2, 3, 2, 3, 4, 0),
    "SÜT": (40, 40, 45, 40, 50, 60, 0),
    "YOĞURT": (6, 6, 6, 6, 8, 10, 0),
    "DOMATES": (15, 15, 18, 15, 20, 25, 0),
    "SOĞAN": (2, 2, 2, 2, 3, 3, 0),
    "LİMON": (30, 30, 30, 30, 40, 50, 0),
}
# Week-to-week change of the quantity, by week (oldest first).
DRIFT = (0, 1, -1, 0, 2, 0, -2, 1)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    minutes = int(sys.argv[2]) if len(sys.argv) > 2 else 42
    today = datetime.date.today()
    with sqlite3.connect(sys.argv[1]) as db:
        products = {name: (pid, supplier) for pid, name, supplier in db.execute("SELECT ID, ADI, TED_ID FROM URUNLER")}
        branches = [(bid, name) for bid, name in db.execute("SELECT ID, SUBE FROM SUBELER WHERE SUBE <> 'MERKEZ'")]
        for days in range(56, 0, -1):
            day = today - datetime.timedelta(days=days)
            week = (56 - days) // 7
            if not any(usual[day.weekday()] for usual in USUAL.values()):
                continue  # the branches do not order on that weekday
            for bid, name in branches:
                order = db.execute(
                    "INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN) "
                    "VALUES (?,?,0,'',1,?,'GEÇMİŞ')",
                    (bid, day.isoformat() + " 09:30:00", "%s-%s" % (name, day.isoformat()))).lastrowid
                for product, usual in USUAL.items():
                    quantity = usual[day.weekday()]
                    if product not in products or not quantity:
                        continue
                    pid, supplier = products[product]
                    db.execute("INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM) VALUES (?,?,?,?,1)",
                               (order, pid, max(1, quantity + DRIFT[week]), supplier))
        cut = (datetime.datetime.now() + datetime.timedelta(minutes=minutes)).strftime("%H:%M:00")
        if db.execute("SELECT COUNT(*) FROM AYARLAR").fetchone()[0]:
            db.execute("UPDATE AYARLAR SET SONSAAT=?", (cut,))
        else:
            db.execute("INSERT INTO AYARLAR (SONSAAT) VALUES (?)", (cut,))
    print("history added; cut-off %s" % cut)
    return 0


if __name__ == "__main__":
    sys.exit(main())
