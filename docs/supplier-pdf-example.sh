#!/bin/bash
# Makes docs/supplier-order-list.png, the README's picture of what a supplier
# receives: the real program's scheduled dispatch mails a day of demo orders to
# the project's TLS test mail server, and the first page of the PDF it attached
# is drawn with pdftoppm.
#   docs/supplier-pdf-example.sh BUILD_DIR DISPLAY
# DISPLAY: an X display the demo start may use (the demo data are written by
# the windowed start; the dispatch itself needs none).
set -euo pipefail
build=$(realpath "${1:?build directory}")
display=${2:?X display, e.g. :63}
here=$(cd "$(dirname "$0")" && pwd)
program=$build/src/app/velmora-tedarik
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# A CA and a certificate for localhost, trusted only by this run.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Ornek-CA -keyout "$work/ca.key" \
    -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout "$work/server.key" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost\n' >"$work/ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial -days 2 \
    -extfile "$work/ext" -out "$work/server.pem" 2>/dev/null

mkdir "$work/mail"
VT_SMTP_PASSWORD=ornek /usr/bin/python3 "$here/../tests/support/smtp_test_server.py" --mode tls \
    --cert "$work/server.pem" --key "$work/server.key" --user siparis@velmora.example --outdir "$work/mail" \
    >"$work/smtp.out" &
for _ in $(seq 50); do grep -q PORT "$work/smtp.out" && break; sleep 0.2; done
port=$(awk '/PORT/ {print $2}' "$work/smtp.out")

cat >"$work/velmora.ini" <<INI
[General]
MailCaBundle=$work/ca.pem
LogDirectory=$work/log
INI
db=$work/velmora.sqlite
# The demo data (branches, suppliers, products), written by the windowed start.
XDG_CONFIG_HOME=$work/config DISPLAY=$display "$program" --config "$work/velmora.ini" --database "$db" --demo &
demo=$!
for _ in $(seq 50); do
    [ "$(sqlite3 "$db" 'SELECT COUNT(*) FROM URUNLER' 2>/dev/null || echo 0)" -gt 0 ] && break
    sleep 0.2
done
sleep 1
kill "$demo"
wait "$demo" 2>/dev/null || true

today=$(date +%F)
sqlite3 "$db" <<SQL
INSERT INTO AYARLAR (MAILUSER,MAILPASS,MAILSMTP,MAILPORT) VALUES ('siparis@velmora.example','ornek','localhost',$port);
INSERT INTO SIPARIS (SUBEID,TARIH,TEKRARSAYI,NOTLAR,ISLENDI,SIPARISNO,KAYDEDEN)
  SELECT ID,'$today 09:30:00',0,'',0,'D-'||ID,'AYŞE' FROM SUBELER;
INSERT INTO SIPHAR (SIPARISID,URUNID,MIKTAR,TED_ID,DURUM)
  SELECT S.ID,U.ID,(S.ID*7+U.ID*3)%20+2.5,U.TED_ID,0 FROM SIPARIS S, URUNLER U, TEDARIKCI T
  WHERE U.TED_ID=T.ID AND T.YONTEM='Mail';
SQL

XDG_CONFIG_HOME=$work/config "$program" --dispatch --config "$work/velmora.ini" --database "$db" --day "$today"
/usr/bin/python3 - "$work" <<'PY'
import base64, glob, json, sys
work = sys.argv[1]
message = json.load(open(sorted(glob.glob(work + "/mail/*.json"))[0]))
pdf = [p for p in message["message"]["parts"] if p.get("content_type") == "application/pdf"][0]
open(work + "/order.pdf", "wb").write(base64.b64decode(pdf["base64"]))
PY
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/order.pdf" "$here/supplier-order-list"
echo "$here/supplier-order-list.png"
