#!/usr/bin/env python3
"""The SQL statements of the program's sources in their SQL Server form, as JSON lines.

Reads every src/**/*.cpp, joins each QStringLiteral's adjacent string literals
and keeps the texts that start as a statement. The parts a statement gets at run
time are put in as SQL Server would see them:
  :NAME parameters      -> @NAME (as the ODBC driver sends them)
  %N from .arg(...)     -> an expression fitting its place (a column, an
                           assignment, a condition); the dialect's own SQL Server
                           forms are checked separately (tsql_forms)
  a text ending in "=", "<>", "IN (" ... followed by "+ number" in the code -> 0
Files that run only on the embedded database (its schema and the migration of
older files) are skipped. The DBA script src/schema/sqlserver.sql is added
statement by statement.
"""
import json
import pathlib
import re
import sys

STATEMENT = re.compile(r"^\s*(select|insert|update|delete|create|alter|drop|with|set|begin|commit|rollback|exec)\b",
                       re.IGNORECASE)
LITERAL = re.compile(r'QStringLiteral\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\)', re.DOTALL)
PIECE = re.compile(r'"((?:[^"\\]|\\.)*)"', re.DOTALL)
EMBEDDED_ONLY = {"src/db/Connection.cpp", "src/db/SqliteCollation.cpp", "src/schema/Schema.cpp"}
# Files whose statements are put together from pieces at run time: their whole
# statements, as built for each server, are printed by tsql_forms instead.
ASSEMBLED = {"src/reports/ReportData.cpp"}
# Statement texts that only the embedded database ever runs (chosen by the dialect).
EMBEDDED_FORM = re.compile(r"\b(sqlite_master|sqlite_sequence|PRAGMA|strftime|BEGIN IMMEDIATE|rowid|LIMIT)\b",
                           re.IGNORECASE)


def unescape(text):
    return bytes(text, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def placeholder(sql, start, end):
    """An expression for %N (or a run-time part) fitting the words around it."""
    before = sql[:start].rstrip().upper()
    after = sql[end:].lstrip()
    if re.match(r"(=|<>|<|>|\bIS\b|\bIN\b|\bLIKE\b)", after, re.IGNORECASE):
        return "X%d"
    if re.search(r"\bSET$|,$", before) and re.search(r"\bSET\b", before) and not re.search(r"\bWHERE\b", before):
        return "X%d=0"
    if re.search(r"\b(WHERE|AND|OR|ON|HAVING|NOT)$", before):
        return "X%d=0"
    if re.search(r"\b(UPDATE|INTO|FROM|JOIN|TABLE)$", before):
        return "T%d"
    if re.search(r"(=|<>|<|>|\bVALUES\s*\(|\bIN\s*\()$", before):
        return "0"
    return "X%d"


def server_form(sql):
    sql = re.sub(r"(?<![:\w]):([A-Za-z_][A-Za-z0-9_]*)", r"@\1", sql)
    out, last = "", 0
    for m in re.finditer(r"%(\d)", sql):
        form = placeholder(sql, m.start(), m.end())
        out += sql[last:m.start()] + (form % int(m.group(1)) if "%d" in form else form)
        last = m.end()
    return (out + sql[last:]).strip()


def balanced(code, i):
    """End index of the bracketed group starting at code[i] ('(')."""
    depth = 0
    quote = False
    while i < len(code):
        c = code[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == '"':
                quote = False
        elif c == '"':
            quote = True
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def texts_of(operand):
    return "".join(unescape(p) for p in PIECE.findall(operand))


def continuation(code, i):
    """The statement parts joined to a literal by '+' in the code after index i:
    literals as their text, anything else as a run-time part (marked %9)."""
    parts = ""
    while True:
        m = re.match(r"\s*\.arg\(", code[i:])
        if m:
            i = balanced(code, i + m.end() - 1)
            continue
        m = re.match(r"\s*\+\s*", code[i:])
        if not m:
            return parts
        i += m.end()
        lit = re.match(r'QStringLiteral\(', code[i:])
        if lit:
            end = balanced(code, i + lit.end() - 1)
            parts += texts_of(code[i:end])
            i = end
            continue
        # Any other operand: a call chain or a name, possibly bracketed.
        start = i
        while i < len(code) and code[i] not in "+;,)}":
            if code[i] == "(":
                i = balanced(code, i)
            else:
                i += 1
        operand = code[start:i]
        if "?" in operand and "QStringLiteral" in operand:
            parts += texts_of(operand.split(":")[0])
        else:
            parts += "%9"


def from_sources(root):
    for path in sorted((root / "src").rglob("*.cpp")):
        rel = path.relative_to(root).as_posix()
        if rel in EMBEDDED_ONLY or rel in ASSEMBLED:
            continue
        code = path.read_text(encoding="utf-8")
        for m in LITERAL.finditer(code):
            text = "".join(unescape(p) for p in PIECE.findall(m.group(1)))
            if not STATEMENT.match(text) or EMBEDDED_FORM.search(text):
                continue
            # Words such as "Set up ..." in messages are not statements.
            if not re.search(r"\b(FROM|INTO|SET|TABLE|INDEX|VALUES|TRAN|NOCOUNT|SELECT\s+\S)\b", text, re.IGNORECASE):
                continue
            text += continuation(code, m.end())
            # A statement the data layer completes (the insert with its new ID):
            # checked whole among the dialect's forms.
            if re.search(r";\s*%9\s*;", text):
                continue
            line = code.count("\n", 0, m.start()) + 1
            yield {"where": "%s:%d" % (rel, line), "sql": server_form(text)}


def from_dba_script(root):
    path = root / "src/schema/sqlserver.sql"
    text = "\n".join(l for l in path.read_text(encoding="utf-8").splitlines() if not l.strip().startswith("--"))
    # GO ends a batch (a trigger must start one).
    text = re.sub(r"^\s*GO\s*$", ";", text, flags=re.M)
    for n, statement in enumerate(s.strip() for s in text.split(";")):
        if statement:
            yield {"where": "src/schema/sqlserver.sql#%d" % (n + 1), "sql": statement}


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    for item in list(from_sources(root)) + list(from_dba_script(root)):
        print(json.dumps(item, ensure_ascii=False))


if __name__ == "__main__":
    main()
