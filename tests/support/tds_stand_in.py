#!/usr/bin/env python3
"""The project's own loopback SQL Server stand-in, for tests of the client side.

It speaks enough TDS 7.4 to take a client through pre-login and login: it
records what the client sent (user, password, database, application, the
pre-login instance name) and then accepts or refuses the login. Every batch or
RPC after login is recorded (an RPC with its parameters: name, type as sent and
value); one whose statement text contains the "match" of
an entry of the --script file is answered with that entry's result set, in the
column types of the business schema; any other is answered with an empty DONE.
BEGIN TRANSACTION, COMMIT and ROLLBACK sent alone (a batch, or the statement
of a prepared RPC) are answered as a server answers them: an ENVCHANGE token with the new transaction's
descriptor (or the ended one's), which the client sends back in the
ALL_HEADERS of each request inside the transaction. It has no other SQL
behaviour behind it.

Usage:
  tds_stand_in.py [--port N] [--log FILE] [--accept-password P] [--silent] [--script FILE]
                  [--cert FILE --key FILE [--force-encryption]] [--schema FILE]

  --port N              port on 127.0.0.1 (0: pick a free one); the chosen port is
                        printed on the first line of stdout as "PORT <n>"
  --log FILE            one JSON object a line: {"event": "prelogin"|"tls"|"login"|"batch"|"rpc", ...};
                        a batch or RPC with the transaction descriptor its
                        ALL_HEADERS carried ("transaction", 0: none), one that
                        began or ended a transaction with "envchange"
  --accept-password P   refuse (error 18456) any login whose password differs from P;
                        without it every login is accepted
  --silent              accept connections but never answer (for connect time-out tests)
  --script FILE         JSON list of {"match": TEXT, "columns": [{"name": N, "type": T}...],
                        "rows": [[value...]...]}; first match wins. Types: "int",
                        "int identity", "smallint", "bit", "float", "datetime"
                        ("YYYY-MM-DD HH:MM:SS[.mmm]"), "time(0)".."time(7)"
                        ("HH:MM:SS[.fffffff]"), "nvarchar(n)", "nvarchar(max)",
                        "numeric(p,s)" (value as a decimal text); null is NULL.
                        A type ending in " not null" (and "int identity") is
                        sent in the fixed-length form a server uses for a NOT
                        NULL column (INT4, INT2, BIT, FLT8, DATETIME), the
                        nullable form (INTN, BITN, FLTN, DATETIMN) otherwise;
                        "@TABLE" takes the type of the column of that name in
                        the --schema script, NOT NULL included.
                        An entry with "times": n answers its first n matches only;
                        later ones go on to the next matching entry. An entry with
                        "error": {"number": N, "message": TEXT} (and no columns)
                        answers with that server error instead of a result.
                        An entry with "delay": seconds answers that much later
                        (a server busy with the statement); a cancel (ATTENTION)
                        meanwhile is acknowledged at once instead.
                        ODBC's catalog calls are RPCs like any other: an entry
                        matching "sp_columns" with that procedure's columns
                        answers SQLColumns (a table's column list).

  --cert FILE, --key FILE
                        the server's certificate (PEM, the chain after it) and
                        key: encryption is offered as a real server offers it
  --force-encryption    with --cert: the server requires encryption (its
                        "force encryption" setting)
  --schema FILE         a T-SQL schema script (sqlserver.sql) for "@TABLE" types

Encryption, as a real server does it. Without --cert it is not offered (the
pre-login reply says ENCRYPT_NOT_SUP), so a client that requires it fails in
pre-login, as against a server without a certificate. With --cert the reply
answers the client's ENCRYPTION option: ON to a client that asks for it (or to
any client with --force-encryption: REQ), OFF to a client that merely allows it
(then only the login travels encrypted), NOT_SUP to a client without TLS (with
--force-encryption: REQ, and the connection is closed). The TLS handshake then
travels inside TDS packets of type PRELOGIN (0x12) both ways; once it is done
the TDS packets go inside TLS records on the bare connection (for the login
alone, or for everything after it). The handshake's outcome is recorded as a
"tls" event ({"ok": true, "version", "cipher"} or {"ok": false, "error"}).
"""
import argparse
import datetime
import decimal
import re
import json
import select
import socket
import ssl
import struct
import sys
import threading
import time

PRELOGIN, LOGIN7, SQLBATCH, RPC, ATTENTION, REPLY = 0x12, 0x10, 0x01, 0x03, 0x06, 0x04


class PlainLink:
    """The bare TCP connection."""

    def __init__(self, conn):
        self.conn = conn

    def recv(self, n):
        return self.conn.recv(n)

    def sendall(self, data):
        self.conn.sendall(data)


class TlsLink:
    """TDS packets inside TLS records on the bare connection, after a handshake
    that travelled inside PRELOGIN packets (see handshake())."""

    def __init__(self, conn, tls, incoming, outgoing):
        self.conn, self.tls, self.incoming, self.outgoing = conn, tls, incoming, outgoing

    def _flush(self):
        data = self.outgoing.read()
        if data:
            self.conn.sendall(data)

    def recv(self, n):
        while True:
            try:
                return self.tls.read(n)
            except ssl.SSLWantReadError:
                data = self.conn.recv(16384)
                if not data:
                    return b""
                self.incoming.write(data)
            except (ssl.SSLZeroReturnError, ssl.SSLEOFError):
                return b""
            finally:
                self._flush()

    def sendall(self, data):
        self.tls.write(data)
        self._flush()


def handshake(conn, context):
    """The server side of the TLS handshake carried in TDS PRELOGIN packets
    (type 0x12, both ways, as a real server sends them); a TlsLink once done.
    Raises ssl.SSLError when the client gives up (it refused the certificate)
    and ConnectionError when it goes away."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = context.wrap_bio(incoming, outgoing, server_side=True)
    link = PlainLink(conn)
    while True:
        try:
            tls.do_handshake()
            done_now = True
        except ssl.SSLWantReadError:
            done_now = False
        flight = outgoing.read()
        if flight:
            send_message(link, flight, mtype=PRELOGIN)
        if done_now:
            return TlsLink(conn, tls, incoming, outgoing)
        mtype, data = recv_message(link)
        if mtype is None:
            raise ConnectionError("the client closed the connection during the TLS handshake")
        incoming.write(data)


def recv_exact(link, n):
    buf = b""
    while len(buf) < n:
        chunk = link.recv(n - len(buf))
        if not chunk:
            return None
        buf += chunk
    return buf


def recv_message(link):
    """One TDS message (possibly several packets); returns (type, payload) or (None, None)."""
    payload, mtype = b"", None
    while True:
        header = recv_exact(link, 8)
        if header is None:
            return None, None
        mtype, status, length = header[0], header[1], struct.unpack(">H", header[2:4])[0]
        body = recv_exact(link, length - 8)
        if body is None:
            return None, None
        payload += body
        if status & 0x01:
            return mtype, payload


def send_message(link, payload, packet_size=4096, mtype=None):
    """One reply message, in packets of the client's default size."""
    mtype = REPLY if mtype is None else mtype
    chunks = [payload[i:i + packet_size - 8] for i in range(0, len(payload), packet_size - 8)] or [b""]
    for number, chunk in enumerate(chunks, 1):
        status = 0x01 if number == len(chunks) else 0x00
        link.sendall(struct.pack(">BBHHBB", mtype, status, len(chunk) + 8, 0, number % 256, 0) + chunk)


def b_varchar(text):
    return bytes([len(text)]) + text.encode("utf-16-le")


def us_varchar(text):
    return struct.pack("<H", len(text)) + text.encode("utf-16-le")


def done(status=0x0000, token=0xFD, rows=0):
    return struct.pack("<BHHQ", token, status, 0, rows)


TURKISH_COLLATION = bytes([0x1F, 0x04, 0xD0, 0x00, 0x34])


# The fixed-length types a server sends for a NOT NULL column (the nullable
# INTN/BITN/FLTN/DATETIMN forms otherwise): type, size, value encoder.
FIXED_NOT_NULL = {
    "int": (0x38, lambda v: struct.pack("<i", int(v))),
    "smallint": (0x34, lambda v: struct.pack("<h", int(v))),
    "bit": (0x32, lambda v: bytes([1 if v else 0])),
    "float": (0x3E, lambda v: struct.pack("<d", float(v))),
    "datetime": (0x3D, lambda v: datetime_bytes(v)),
}


def datetime_bytes(v):
    text = v if "." in v else v + ".000"
    dt = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S.%f")
    days = (dt.date() - datetime.date(1900, 1, 1)).days
    ms = ((dt.hour * 60 + dt.minute) * 60 + dt.second) * 1000 + dt.microsecond // 1000
    return struct.pack("<iI", days, round(ms * 300 / 1000))


def read_schema(path):
    """{TABLE: {COLUMN: type}} of the CREATE TABLE statements of a T-SQL
    script (the business schema, sqlserver.sql); a type gets " not null" when
    the column is declared NOT NULL, " identity" when it is an identity."""
    tables, table = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("--")[0].strip()
            m = re.match(r"CREATE TABLE (\w+)", line, re.I)
            if m:
                table = tables.setdefault(m.group(1).upper(), {})
                continue
            if table is None:
                continue
            if line.startswith(")"):
                table = None
                continue
            m = re.match(r"(\w+)\s+(\w+(?:\([\w,\s]+\))?)(.*)", line)
            if not m:
                continue
            kind, rest = m.group(2).lower(), m.group(3).upper()
            if "IDENTITY" in rest:
                kind += " identity"
            elif "NOT NULL" in rest:
                kind += " not null"
            table[m.group(1).upper()] = kind
    return tables


SCHEMA = {}


def column_type(col):
    """The type of a scripted column: as written, or "@TABLE" for the column of
    that name in the schema (--schema), with its NOT NULL."""
    kind = col["type"].strip()
    if kind.startswith("@"):
        return SCHEMA[kind[1:].upper()][col["name"].upper()]
    return kind.lower()


def column_meta(col):
    """(flags, TYPE_INFO bytes, value encoder) of one scripted column."""
    kind = column_type(col)
    flags = 0x0001 | 0x0008  # nullable, updatable
    not_null = False
    for suffix, extra in ((" identity", 0x0010), (" not null", 0)):
        if kind.endswith(suffix):
            kind, not_null, flags = kind[:-len(suffix)], True, extra | (0x0008 if not extra else 0)
    if not_null and kind in FIXED_NOT_NULL:
        code, encode = FIXED_NOT_NULL[kind]
        return flags, bytes([code]), encode
    m = re.fullmatch(r"(int|smallint)", kind)
    if m:
        size = 4 if m.group(1) == "int" else 2
        return flags, bytes([0x26, size]), lambda v: bytes([size]) + struct.pack("<i" if size == 4 else "<h", int(v))
    if kind == "bit":
        return flags, bytes([0x68, 1]), lambda v: bytes([1, 1 if v else 0])
    if kind == "float":
        return flags, bytes([0x6D, 8]), lambda v: bytes([8]) + struct.pack("<d", float(v))
    if kind == "datetime":
        return flags, bytes([0x6F, 8]), lambda v: bytes([8]) + datetime_bytes(v)
    m = re.fullmatch(r"time\((\d)\)", kind)
    if m:
        scale = int(m.group(1))
        size = 3 if scale <= 2 else 4 if scale <= 4 else 5

        def enc_time(v):
            hms, _, frac = v.partition(".")
            h, mi, se = (int(x) for x in hms.split(":"))
            units = ((h * 60 + mi) * 60 + se) * 10 ** scale + int((frac + "0000000")[:scale] or 0)
            return bytes([size]) + units.to_bytes(size, "little")
        return flags, bytes([0x29, scale]), enc_time
    m = re.fullmatch(r"nvarchar\((\d+|max)\)", kind)
    if m:
        if m.group(1) == "max":
            def enc_plp(v):
                data = str(v).encode("utf-16-le")
                out = struct.pack("<Q", len(data))
                for i in range(0, len(data), 2000):  # chunks as a server sends them
                    out += struct.pack("<I", len(data[i:i + 2000])) + data[i:i + 2000]
                return out + struct.pack("<I", 0)
            return flags, bytes([0xE7]) + struct.pack("<H", 0xFFFF) + TURKISH_COLLATION, enc_plp
        size = 2 * int(m.group(1))

        def enc_nvarchar(v):
            data = str(v).encode("utf-16-le")
            return struct.pack("<H", len(data)) + data
        return flags, bytes([0xE7]) + struct.pack("<H", size) + TURKISH_COLLATION, enc_nvarchar
    m = re.fullmatch(r"numeric\((\d+),\s*(\d+)\)", kind)
    if m:
        precision, scale = int(m.group(1)), int(m.group(2))
        size = 5 if precision <= 9 else 9 if precision <= 19 else 13 if precision <= 28 else 17

        def enc_numeric(v):
            d = decimal.Decimal(str(v)).scaleb(scale).to_integral_value()
            return bytes([size, 1 if d >= 0 else 0]) + int(abs(d)).to_bytes(size - 1, "little")
        return flags, bytes([0x6C, size, precision, scale]), enc_numeric
    raise ValueError("unknown column type " + kind)


def null_of(type_info):
    if type_info[0] in FIXED_SIZES:
        raise ValueError("NULL in a NOT NULL column")
    if type_info[0] == 0xE7:
        if type_info[1:3] == b"\xff\xff":
            return struct.pack("<Q", 0xFFFFFFFFFFFFFFFF)
        return struct.pack("<H", 0xFFFF)
    return bytes([0])


def server_error(number, text, severity=16):
    """An ERROR token as the server sends it for a refused statement."""
    body = (struct.pack("<iBB", number, 1, severity) + us_varchar(text)
            + b_varchar("stand-in") + b_varchar("") + struct.pack("<i", 1))
    return bytes([0xAA]) + struct.pack("<H", len(body)) + body


def result_set(entry):
    """COLMETADATA and ROW tokens of a scripted result, and its row count."""
    if "error" in entry:
        return server_error(entry["error"]["number"], entry["error"]["message"]), 0
    metas = [column_meta(c) for c in entry["columns"]]
    out = bytes([0x81]) + struct.pack("<H", len(metas))
    for col, (flags, type_info, _) in zip(entry["columns"], metas):
        out += struct.pack("<IH", 0, flags) + type_info + b_varchar(col["name"])
    rows = entry.get("rows", [])
    for row in rows:
        out += bytes([0xD1])
        for value, (_, type_info, encode) in zip(row, metas):
            out += null_of(type_info) if value is None else encode(value)
    return out, len(rows)


def statement_text(data):
    """The readable UTF-16 text of a batch or RPC payload (statement and parameters)."""
    best = []
    for start in (0, 1):
        chunk = data[start:]
        chunk = chunk[:len(chunk) // 2 * 2]
        text = chunk.decode("utf-16-le", "replace")
        best.append("".join(ch if ch.isprintable() or ch in "\r\n\t" else " " for ch in text))
    return " ".join(best)


FIXED_SIZES = {0x30: 1, 0x32: 1, 0x34: 2, 0x38: 4, 0x3A: 4, 0x3B: 4, 0x3C: 8, 0x3D: 8, 0x3E: 8, 0x7A: 4, 0x7F: 8}
TYPE_NAMES = {0x26: "int", 0x68: "bit", 0x6D: "float", 0x6F: "datetime", 0x2A: "datetime2", 0x28: "date",
              0x29: "time", 0x6A: "decimal", 0x6C: "numeric", 0xE7: "nvarchar", 0xEF: "nchar",
              0xA7: "varchar", 0xAF: "char", 0xA5: "varbinary", 0xAD: "binary", 0x63: "ntext",
              0x23: "text", 0x22: "image", 0x38: "int", 0x7F: "bigint", 0x34: "smallint", 0x30: "tinyint",
              0x32: "bit", 0x3E: "float", 0x3D: "datetime", 0x24: "uniqueidentifier"}


def rpc_params(data):
    """The parameters of an RPC request (after ALL_HEADERS): a list of
    {"name", "type", "value"}; texts decoded as the type says (UTF-16 for the
    n-types, the login's code page 1254 for the others), other values as hex.
    Stops at a type it does not know ({"type": "?"})."""
    out = []
    i = 0
    length = struct.unpack("<H", data[i:i + 2])[0]
    i += 2
    i += 2 if length == 0xFFFF else 2 * length  # procedure ID or name
    i += 2  # option flags
    try:
        while i < len(data):
            if data[i] in (0x80, 0xFF, 0xFE):  # batch separator
                break
            name_len = data[i]
            name = data[i + 1:i + 1 + 2 * name_len].decode("utf-16-le")
            i += 1 + 2 * name_len + 1  # name, status flags
            t = data[i]
            i += 1
            kind = TYPE_NAMES.get(t, "?")
            if kind == "?":
                out.append({"name": name, "type": "?", "code": t})
                break
            if t in FIXED_SIZES:
                size = FIXED_SIZES[t]
                raw, i = data[i:i + size], i + size
                out.append({"name": name, "type": kind, "value": raw.hex()})
                continue
            if t in (0x26, 0x68, 0x6D, 0x6F, 0x24):
                i += 1  # max length
            elif t in (0x6A, 0x6C):
                i += 3  # max length, precision, scale
            elif t in (0x2A, 0x29):
                i += 1  # scale
            if t in (0x26, 0x68, 0x6D, 0x6F, 0x24, 0x6A, 0x6C, 0x2A, 0x29, 0x28):
                size = data[i]
                raw, i = data[i + 1:i + 1 + size], i + 1 + size
                out.append({"name": name, "type": kind, "value": raw.hex() if size else None})
                continue
            text = t in (0xE7, 0xEF, 0xA7, 0xAF, 0x63, 0x23)
            wide = t in (0xE7, 0xEF, 0x63)
            if t in (0x63, 0x23, 0x22):
                i += 4 + (5 if t != 0x22 else 0)  # max length (and collation)
                size = struct.unpack("<i", data[i:i + 4])[0]
                i += 4
                raw = None if size < 0 else data[i:i + size]
                i += max(size, 0)
            else:
                max_len = struct.unpack("<H", data[i:i + 2])[0]
                i += 2 + (5 if text else 0)
                if max_len == 0xFFFF:  # varchar(max) and its kin: chunks
                    total = struct.unpack("<Q", data[i:i + 8])[0]
                    i += 8
                    raw = None if total == 0xFFFFFFFFFFFFFFFF else b""
                    while raw is not None:
                        chunk = struct.unpack("<I", data[i:i + 4])[0]
                        i += 4
                        if chunk == 0:
                            break
                        raw += data[i:i + chunk]
                        i += chunk
                    kind += "(max)"
                else:
                    size = struct.unpack("<H", data[i:i + 2])[0]
                    i += 2
                    raw = None if size == 0xFFFF else data[i:i + size]
                    i += 0 if size == 0xFFFF else size
            if raw is None:
                value = None
            elif wide:
                value = raw.decode("utf-16-le", "replace")
            elif text:
                value = raw.decode("cp1254", "replace")
            else:
                value = raw.hex()
            out.append({"name": name, "type": kind, "value": value})
    except (IndexError, struct.error, UnicodeDecodeError):
        out.append({"type": "?"})
    return out


# What any SQL Server answers whatever the script: Qt's ODBC driver runs
# "select 'test'" after connecting to learn whether the driver gives Unicode
# text, and binds texts as NVARCHAR only when it does.
BUILT_IN = [{"match": "select 'test'", "columns": [{"name": "", "type": "nvarchar(4)"}], "rows": [["test"]]}]


USES = {}
USES_LOCK = threading.Lock()


def take(entry):
    """Whether the entry still answers (an entry with "times" answers that often)."""
    if "times" not in entry:
        return True
    with USES_LOCK:
        used = USES.get(id(entry), 0)
        if used >= entry["times"]:
            return False
        USES[id(entry)] = used + 1
        return True


ANSWER_DELAY = threading.local()  # seconds the last scripted answer is held back


def wait_or_cancel(link, conn, seconds):
    """Holds an answer back as a busy server would; a cancel (ATTENTION) that
    arrives meanwhile ends the statement: True then, after its acknowledgement
    (DONE with DONE_ATTN) is sent in place of the answer."""
    deadline = time.monotonic() + seconds
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        if isinstance(link, PlainLink) and not select.select([conn], [], [], left)[0]:
            return False
        if isinstance(link, TlsLink):
            time.sleep(left)
            return False
        mtype, _ = recv_message(link)
        if mtype == ATTENTION:
            send_message(link, done(status=0x0020))
            return True
        if mtype is None:
            return True


def scripted_answer(script, text, proc):
    for entry in script + BUILT_IN:
        if entry["match"].lower() in text.lower() and take(entry):
            ANSWER_DELAY.value = entry.get("delay", 0)
            tokens, count = result_set(entry)
            status = 0x0002 if "error" in entry else 0x0010  # DONE_ERROR or DONE_COUNT
            if proc:
                # DONEINPROC says more follows (DONE_MORE): the return status and DONEPROC.
                return tokens + done(status=status | 0x0001, token=0xFF, rows=count) + bytes([0x79]) + struct.pack("<i", 0) \
                    + done(token=0xFE)
            return tokens + done(status=status, rows=count)
    return None


def decode_login(data):
    names = ["HostName", "UserName", "Password", "AppName", "ServerName",
             "Extension", "CltIntName", "Language", "Database"]
    out = {"TDSVersion": hex(struct.unpack("<I", data[4:8])[0])}
    offset = 36
    for name in names:
        start, count = struct.unpack("<HH", data[offset:offset + 4])
        offset += 4
        raw = data[start:start + 2 * count]
        if name == "Password":
            raw = bytes((((b ^ 0xA5) >> 4) | (((b ^ 0xA5) & 0x0F) << 4)) & 0xFF for b in raw)
        out[name] = raw.decode("utf-16-le", "replace")
    return out


def login_ack(database):
    program = "SQL Server stand-in"
    ack = bytes([1]) + struct.pack(">I", 0x74000004) + b_varchar(program) + bytes([15, 0, 0x07, 0xD0])
    env_db = bytes([1]) + b_varchar(database or "master") + b_varchar("master")
    collation = bytes([0x1F, 0x04, 0xD0, 0x00, 0x34])  # a Turkish collation, code page 1254
    env_coll = bytes([7, 5]) + collation + bytes([0])
    return (bytes([0xE3]) + struct.pack("<H", len(env_db)) + env_db
            + bytes([0xE3]) + struct.pack("<H", len(env_coll)) + env_coll
            + bytes([0xAD]) + struct.pack("<H", len(ack)) + ack
            + done())


def login_error(user):
    return server_error(18456, "Login failed for user '%s'." % user, severity=14) + done(status=0x0002)


class Recorder:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.out = open(path, "a", encoding="utf-8") if path else None

    def __call__(self, **event):
        if self.out:
            with self.lock:
                self.out.write(json.dumps(event, ensure_ascii=False) + "\n")
                self.out.flush()


ENCRYPT_OFF, ENCRYPT_ON, ENCRYPT_NOT_SUP, ENCRYPT_REQ = 0, 1, 2, 3


def encryption_answer(client, tls, forced):
    """The server's ENCRYPTION answer in pre-login to the client's one."""
    if tls is None:
        return ENCRYPT_NOT_SUP
    if forced:
        return ENCRYPT_REQ if client != ENCRYPT_ON else ENCRYPT_ON
    if client in (ENCRYPT_ON, ENCRYPT_REQ):
        return ENCRYPT_ON
    return ENCRYPT_NOT_SUP if client == ENCRYPT_NOT_SUP else ENCRYPT_OFF


def prelogin_reply(encryption):
    version = bytes([15, 0, 0x07, 0xD0, 0, 0])
    header = bytes([0, 0, 11, 0, 6, 1, 0, 17, 0, 1, 0xFF])
    return header + version + bytes([encryption])


TRANSACTION_IDS = iter(range(0x0100000001, 1 << 62))
TRANSACTION_LOCK = threading.Lock()
TRANSACTION_WORD = re.compile(r"^\s*(BEGIN\s+TRAN(?:SACTION)?|COMMIT(?:\s+TRAN(?:SACTION)?)?|"
                              r"ROLLBACK(?:\s+TRAN(?:SACTION)?)?)\s*;?\s*$", re.I)


def env_change(kind, new, old):
    """An ENVCHANGE token (kind 8: transaction begun, 9: committed, 10: rolled back)."""
    body = bytes([kind, len(new)]) + new + bytes([len(old)]) + old
    return bytes([0xE3]) + struct.pack("<H", len(body)) + body


def request_transaction(data):
    """The transaction descriptor in a request's ALL_HEADERS (0: none)."""
    total, i = struct.unpack("<I", data[:4])[0], 4
    while i + 6 <= total:
        length, kind = struct.unpack("<IH", data[i:i + 6])
        if kind == 2:
            return struct.unpack("<Q", data[i + 6:i + 14])[0]
        i += length
    return 0


def transaction_answer(sql, state):
    """What a server answers to BEGIN TRANSACTION, COMMIT and ROLLBACK sent
    alone: the ENVCHANGE of the transaction's start or end and DONE (the
    descriptor of a new transaction, which the client then sends in the
    ALL_HEADERS of every request inside it); an error for an end without a
    transaction. None for any other statement."""
    m = TRANSACTION_WORD.match(sql)
    if not m:
        return None, None
    word = m.group(1).split()[0].upper()
    if word == "BEGIN":
        with TRANSACTION_LOCK:
            state["transaction"] = next(TRANSACTION_IDS)
        return "begin", env_change(8, struct.pack("<Q", state["transaction"]), b"") + done()
    if not state["transaction"]:
        number = 3902 if word == "COMMIT" else 3903
        text = "The %s TRANSACTION request has no corresponding BEGIN TRANSACTION." % word
        return word.lower(), server_error(number, text) + done(status=0x0002)
    old = struct.pack("<Q", state["transaction"])
    state["transaction"] = 0
    return word.lower(), env_change(9 if word == "COMMIT" else 10, b"", old) + done()


def serve(conn, record, settings):
    with conn:
        if settings.silent:
            while conn.recv(4096):
                pass
            return
        link = PlainLink(conn)
        login_only = False  # only the login travels inside TLS
        state = {"transaction": 0}  # the open transaction's descriptor
        while True:
            mtype, data = recv_message(link)
            if mtype is None:
                return
            if mtype == PRELOGIN:
                options, i = {}, 0
                while i < len(data) and data[i] != 0xFF:
                    token = data[i]
                    start, length = struct.unpack(">HH", data[i + 1:i + 5])
                    options[token] = data[start:start + length]
                    i += 5
                instance = options.get(2, b"").rstrip(b"\0").decode("latin-1")
                client = options.get(1, bytes([ENCRYPT_NOT_SUP]))[:1] or bytes([ENCRYPT_NOT_SUP])
                answer = encryption_answer(client[0], settings.tls, settings.force_encryption)
                record(event="prelogin", instance=instance, encryption=options.get(1, b"").hex(), answer=answer)
                send_message(link, prelogin_reply(answer))
                if answer == ENCRYPT_NOT_SUP:
                    continue
                if client[0] == ENCRYPT_NOT_SUP:
                    return  # encryption required, the client cannot: nothing more is read
                try:
                    link = handshake(conn, settings.tls)
                except (ssl.SSLError, ConnectionError, OSError) as e:
                    record(event="tls", ok=False, error=str(e))
                    return
                record(event="tls", ok=True, version=link.tls.version(), cipher=link.tls.cipher()[0],
                       login_only=answer == ENCRYPT_OFF)
                login_only = answer == ENCRYPT_OFF
            elif mtype == LOGIN7:
                if login_only:
                    link = PlainLink(conn)  # the answer and all after it go in the clear
                login = decode_login(data)
                accepted = settings.accept_password is None or login["Password"] == settings.accept_password
                record(event="login", accepted=accepted, user=login["UserName"],
                       password=login["Password"], database=login["Database"],
                       app=login["AppName"], server=login["ServerName"], tds=login["TDSVersion"],
                       encrypted=isinstance(link, TlsLink) or login_only)
                send_message(link, login_ack(login["Database"]) if accepted else login_error(login["UserName"]))
                if not accepted:
                    return
            elif mtype == SQLBATCH:
                skip = struct.unpack("<I", data[:4])[0]
                sql = data[skip:].decode("utf-16-le", "replace")
                carried = request_transaction(data)
                change, answer = transaction_answer(sql, state)
                ANSWER_DELAY.value = 0
                if answer is None:
                    answer = scripted_answer(settings.script, sql, False)
                record(event="batch", sql=sql, answered=answer is not None, transaction=carried,
                       **({"envchange": change} if change else {}))
                if not wait_or_cancel(link, conn, ANSWER_DELAY.value):
                    send_message(link, answer if answer is not None else done())
            elif mtype == RPC:
                skip = struct.unpack("<I", data[:4])[0]
                text = statement_text(data[skip:])
                params = rpc_params(data[skip:])
                carried = request_transaction(data)
                # A prepared BEGIN/COMMIT/ROLLBACK: the statement is a text parameter.
                change, answer = None, None
                ANSWER_DELAY.value = 0
                for p in params:
                    if isinstance(p.get("value"), str) and change is None:
                        change, answer = transaction_answer(p["value"], state)
                if answer is not None:
                    # The procedure's end follows: its return status and DONEPROC.
                    failed = 0x0002 if answer[0] == 0xAA else 0
                    answer = answer[:-len(done())] + done(status=0x0001 | failed, token=0xFF) + bytes([0x79]) \
                        + struct.pack("<i", 0) + done(token=0xFE)
                else:
                    answer = scripted_answer(settings.script, text, True)
                record(event="rpc", bytes=len(data) - skip, text=text, params=params,
                       answered=answer is not None, transaction=carried, **({"envchange": change} if change else {}))
                if not wait_or_cancel(link, conn, ANSWER_DELAY.value):
                    send_message(link, answer if answer is not None else done(token=0xFE))
            elif mtype == ATTENTION:
                send_message(link, done(status=0x0020))
            else:
                send_message(link, done())


def tls_context(cert, key):
    """A server context as a TDS 7.4 server has it: TLS 1.2 inside pre-login."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    context.options |= ssl.OP_NO_TICKET
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    parser.add_argument("--accept-password")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--script")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--force-encryption", action="store_true")
    parser.add_argument("--schema")
    args = parser.parse_args()
    if args.schema:
        SCHEMA.update(read_schema(args.schema))
    script = []
    if args.script:
        with open(args.script, encoding="utf-8") as f:
            script = json.load(f)
        for entry in script:
            result_set(entry)  # a bad script fails here, before the port is announced
    settings = argparse.Namespace(
        accept_password=args.accept_password, silent=args.silent, script=script,
        tls=tls_context(args.cert, args.key) if args.cert else None, force_encryption=args.force_encryption)
    record = Recorder(args.log)
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(16)
    print("PORT %d" % server.getsockname()[1], flush=True)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, record, settings), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
