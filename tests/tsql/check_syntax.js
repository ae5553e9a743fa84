// Parses every statement given as JSON lines on stdin ({"where", "sql",
// "database"?}) with node-sql-parser in the named mode (transactsql unless said
// otherwise). Prints each failure with its place; exits 1 on any failure that is
// not among the known constructs below, and when a statement that is not valid
// T-SQL is accepted (the parser must be able to refuse).
'use strict';
const path = require('path');
let Parser;
try {
  ({Parser} = require(path.join(__dirname, 'node_modules', 'node-sql-parser')));
} catch (e) {
  console.error('node-sql-parser is missing: run scripts/setup --test (it installs it into tests/tsql/node_modules)');
  process.exit(2);
}
const parser = new Parser();

// Constructs the parser cannot read although the server accepts them, with
// how each is covered instead: the construct is checked by its exact form, taken
// out, and the rest of the statement must still parse.
const known = [
  {
    // INSERT INTO <table> DEFAULT VALUES: the whole statement is this form.
    pattern: /^INSERT INTO [A-Za-z_][A-Za-z0-9_]* DEFAULT VALUES$/,
    rewrite: () => null,
    coveredBy: 'exact form INSERT INTO <table> DEFAULT VALUES; run for real on PostgreSQL and SQLite by the tests',
  },
  {
    // A named column constraint: "ID int IDENTITY(1,1) NOT NULL CONSTRAINT PK_X PRIMARY KEY".
    pattern: /\bCONSTRAINT [A-Za-z_][A-Za-z0-9_]* PRIMARY KEY\b/,
    rewrite: (sql) => sql.replace(/\bCONSTRAINT [A-Za-z_][A-Za-z0-9_]* (PRIMARY KEY)\b/g, '$1'),
    coveredBy: 'constraint name checked as an identifier; the rest of the CREATE TABLE parsed',
  },
  {
    // The ICU collation named in an ORDER BY term on PostgreSQL.
    pattern: /COLLATE "tr-TR-x-icu"/,
    rewrite: (sql) => sql.replace(/ COLLATE "tr-TR-x-icu"/g, ''),
    coveredBy: 'the ordering tests run it on a real PostgreSQL 15; the rest of the statement parsed',
  },
  {
    // A procedure's return value kept in a variable: "EXEC @KILIT=sp_getapplock ...".
    pattern: /\bEXEC @[A-Za-z_][A-Za-z0-9_]*=[A-Za-z_][A-Za-z0-9_]* /,
    rewrite: (sql) => sql.replace(/\bEXEC @[A-Za-z_][A-Za-z0-9_]*=([A-Za-z_][A-Za-z0-9_]*) /g, 'EXEC $1 '),
    coveredBy: 'the assignment checked by its exact form; the write-lock batch answered by the TDS stand-in in the tests',
  },
  {
    // The orphan list's triggers (sqlserver.sql): the head and the early return
    // of an update that leaves the key alone are checked by their exact form;
    // the DELETE and the INSERT of the body must parse.
    pattern: /^CREATE TRIGGER\s/,
    rewrite: (sql) => {
      const form = /^CREATE TRIGGER [A-Za-z_]+ ON (SIPARIS|SIPHAR) AFTER INSERT, UPDATE, DELETE AS BEGIN SET NOCOUNT ON IF EXISTS \(SELECT 1 FROM inserted\) AND EXISTS \(SELECT 1 FROM deleted\) AND NOT UPDATE\([A-Z_]+\) RETURN (DELETE FROM .*) (INSERT INTO .*) END$/;
      const m = sql.replace(/\s+/g, ' ').trim().match(form);
      return m ? `${m[2]}; ${m[3]}` : sql;
    },
    coveredBy: 'trigger head checked by its exact form; the statements of its body parsed; its effect run for real on SQLite and PostgreSQL by the tests',
  },
];

// Statements that are not valid: the parser must refuse them.
const mustFail = [
  'SELECT * FROM SUBELER WHERE',
  'UPDATE SIPHAR SET DURUM= WHERE ID=1',
  'SELECT * FROM SUBELER ORDER BY SUBE COLLATE',
  'INSERT INTO SUBELER (SUBE VALUES (@SUBE)',
];

let failed = 0;
let checked = 0;
for (const sql of mustFail) {
  try {
    parser.astify(sql, {database: 'transactsql'});
    console.log(`ACCEPTED (should refuse): ${sql}`);
    failed++;
  } catch (e) { /* refused, as it should */ }
}
const input = require('fs').readFileSync(0, 'utf8').split('\n').filter((l) => l.trim());
for (const line of input) {
  const {where, sql, database} = JSON.parse(line);
  checked++;
  const mode = {database: database || 'transactsql'};
  try {
    parser.astify(sql, mode);
  } catch (e) {
    let rest = sql;
    const used = [];
    for (const k of known) {
      if (rest !== null && k.pattern.test(rest)) {
        rest = k.rewrite(rest);
        used.push(k.coveredBy);
      }
    }
    let restParses = rest === null;
    if (rest !== null && used.length) {
      try {
        parser.astify(rest, mode);
        restParses = true;
      } catch (e2) { /* reported below */ }
    }
    if (used.length && restParses) {
      console.log(`known construct at ${where}: ${used.join('; ')}`);
      continue;
    }
    console.log(`FAIL ${where} [${database || 'transactsql'}]\n  ${sql}\n  ${String(e.message).split('\n')[0]}`);
    failed++;
  }
}
console.log(`${checked} statements checked, ${failed} failed`);
process.exit(failed ? 1 : 0);
