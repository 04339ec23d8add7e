#!/usr/bin/env bash
# The batch subcommands through the real program, as an operator runs them from scripts and cron:
# the database they change (--connect, VARO_CONNECT), the one exit rule, dumps and outputs that
# never destroy the file they replace (a real full disk: a small tmpfs), loads that refuse bad
# lines and list them with their line numbers, a load and an import against a database another
# process holds locked, a connection the server ends, the import's quoting, long script lines, and
# the rights of a logged-in user.
#   varo_batch_test.sh VARO VARO_MODEL sqlite|postgres
# On PostgreSQL the tests run in a schema of their own in the cluster named by VARO_TEST_PG (skipped,
# exit 77, without it). The full-disk cases need root for the tmpfs mount and skip without it.
set -u
varo="$(realpath "$1")"; tool="$(realpath "$2")"; backend="${3:-sqlite}"
work="$(mktemp -d)"
full="$work/full"
schema=""
cleanup() {
  if mountpoint -q "$full" 2>/dev/null; then umount "$full"; fi
  if [ -n "$schema" ]; then pg_exec "DROP SCHEMA IF EXISTS $schema CASCADE" >/dev/null 2>&1; fi
  [ -n "${locker:-}" ] && kill "$locker" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0; passed=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { passed=$((passed + 1)); }
# run NAME EXPECTED_RC -- command...: runs with stdout in $work/out and stderr in $work/err.
run() {
  local name="$1" rc_want="$2"; shift 3
  "$@" >"$work/out" 2>"$work/err"
  local rc=$?
  if [ "$rc" != "$rc_want" ]; then
    fail "$name: exit $rc (want $rc_want); stdout: $(head -c 600 "$work/out"); stderr: $(head -c 600 "$work/err")"
    return 1
  fi
  pass
}
# has NAME FILE TEXT: the file holds the text.
has() { grep -qF -- "$3" "$2" && pass || fail "$1: no '$3' in $(basename "$2"): $(head -c 600 "$2")"; }
hasnt() { grep -qF -- "$3" "$2" && fail "$1: '$3' in $(basename "$2")" || pass; }
same() { [ "$2" = "$3" ] && pass || fail "$1: '$2' (want '$3')"; }

app="$work/app"; mkdir -p "$app"
cat >"$app/shop.yaml" <<'YAML'
name: shop
entities:
  - name: Products
    title: Product
    dumpFile: products.txt
    attributes:
      - {name: Code, label: Code, sqlType: VARCHAR(8), key: true, mandatory: true}
      - {name: Name, label: Name, sqlType: VARCHAR(40)}
      - {name: Price, label: Price, sqlType: "NUMERIC(10,2)"}
  - name: Notes
    title: Note
    dumpFile: notes
    attributes:
      - {name: Id, label: Id, sqlType: INTEGER, key: true, mandatory: true}
      - {name: Body, label: Body, sqlType: VARCHAR(200)}
YAML
"$tool" build "$app/shop.yaml" -o "$app/shop.dmd" >/dev/null || { echo "FAIL build"; exit 1; }
# The same model with logins, in a folder of its own (its configuration is beside it).
mkdir -p "$work/login"
{ cat "$app/shop.yaml"; printf 'options:\n  - {name: ODBC_LOGIN, value: "Y"}\n'; } >"$work/login/shop.yaml"
"$tool" build "$work/login/shop.yaml" -o "$work/login/shop.dmd" >/dev/null || { echo "FAIL build with logins"; exit 1; }

create_sql="CREATE TABLE Products (Code VARCHAR(8) NOT NULL PRIMARY KEY, Name VARCHAR(40), Price NUMERIC(10,2) CHECK (Price < 1000));
CREATE TABLE Notes (Id INTEGER NOT NULL PRIMARY KEY, Body VARCHAR(200));
CREATE TABLE UserIds (User_Id VARCHAR(30) NOT NULL PRIMARY KEY, NPassword VARCHAR(30) NOT NULL, Staff_Name VARCHAR(60),
  Start_up_File VARCHAR(200), User_Status VARCHAR(20), INI_File VARCHAR(200), on_exit_run VARCHAR(200));
CREATE TABLE URIGHTS (USER_ID VARCHAR(30) NOT NULL, TABLE_NAME VARCHAR(64) NOT NULL, USTORE VARCHAR(3), UDELETE VARCHAR(3),
  PRIMARY KEY (USER_ID, TABLE_NAME));
INSERT INTO UserIds VALUES ('GUEST', 'GUEST', 'Guest', '', 'Allowed', '', '');
INSERT INTO UserIds VALUES ('CLERK', 'CLERK', 'Clerk', '', 'Allowed', '', '');
INSERT INTO UserIds VALUES ('ADMIN', 'ADMIN', 'Administrator', '', 'Allowed', '', '');
INSERT INTO URIGHTS VALUES ('CLERK', 'Products', 'Yes', 'No');
INSERT INTO URIGHTS VALUES ('ADMIN', 'Products', 'Yes', 'Yes');
INSERT INTO URIGHTS VALUES ('ADMIN', 'RunScript', 'Yes', 'No');"

if [ "$backend" = postgres ]; then
  if [ -z "${VARO_TEST_PG:-}" ]; then echo "VARO_TEST_PG not set: skipped"; exit 77; fi
  # psql takes the pieces of the ODBC string the cluster set-up exports.
  pg_part() { printf '%s' "$VARO_TEST_PG" | tr ';' '\n' | sed -n "s/^$1=//Ip" | head -n1; }
  export PGHOST="$(pg_part Server)" PGPORT="$(pg_part Port)" PGDATABASE="$(pg_part Database)"
  export PGUSER="$(pg_part Uid)" PGPASSWORD="$(pg_part Pwd)" PGOPTIONS="-c client_min_messages=warning"
  pg_exec() { psql -qAtX -v ON_ERROR_STOP=1 -c "$1"; }
  schema="varo_batch_$$"
  pg_exec "DROP SCHEMA IF EXISTS $schema CASCADE; CREATE SCHEMA $schema" || { echo "FAIL schema"; exit 1; }
  db_sql() { psql -qAtX -v ON_ERROR_STOP=1 -c "SET search_path TO $schema; $1"; }
  db_sql "$create_sql" >/dev/null || { echo "FAIL tables"; exit 1; }
  conn="$VARO_TEST_PG;ConnSettings={SET search_path TO $schema}"
  # The configuration points at a database that does not exist: only --connect reaches the tests'.
  printf '[Network]\nDriver=PostgreSQL Unicode\nServer Name=127.0.0.1\nPort=1\nDatabase=nowhere\n' >"$app/shop.INI"
  cp "$app/shop.INI" "$work/login/shop.INI"
else
  db="$app/other.db"
  db_sql() { sqlite3 -batch "$db" "$1"; }
  db_sql "$create_sql" || { echo "FAIL tables"; exit 1; }
  conn="Driver=SQLite3;Database=$db;StepAPI=1;JournalMode=WAL;Timeout=10000"
  # The configured database is another file: a subcommand that ignored --connect would change it.
  printf '[Network]\nDriver=SQLite3\nDatabase=shop\n' >"$app/shop.INI"
  cp "$app/shop.INI" "$work/login/shop.INI"
  sqlite3 -batch "$app/shop.db" "$create_sql"
fi
cd "$work"
V=("$varo")

# ---- the right database
printf 'Products\tquoted\r\nCode\tName\tPrice\r\nA1\tTea\t2.50\r\nA2\tCoffee\t3.10\r\n' >"$work/two.dmp"
run "load with --connect" 0 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/two.dmp" --connect "$conn"
has "load with --connect" "$work/out" "2 records loaded into table Products."
same "rows in the --connect database" "$(db_sql 'SELECT COUNT(*) FROM Products')" 2
if [ "$backend" = sqlite ]; then
  same "configured database untouched" "$(sqlite3 "$app/shop.db" 'SELECT COUNT(*) FROM Products')" 0
fi
run "unusable --connect" 1 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/two.dmp" --connect "Driver={NoSuchDriver};Database=x"
has "unusable --connect says why" "$work/err" "Database Connection Error"
db_sql "DELETE FROM Products" >/dev/null
run "VARO_CONNECT" 0 -- env VARO_CONNECT="$conn" "${V[@]}" load "$app/shop.dmd" Products -i "$work/two.dmp"
same "rows through VARO_CONNECT" "$(db_sql 'SELECT COUNT(*) FROM Products')" 2
run "--connect wins over VARO_CONNECT" 1 -- env VARO_CONNECT="$conn" "${V[@]}" dump "$app/shop.dmd" Products -o "$work/x.dmp" --connect "Driver={NoSuchDriver}"
run "help names VARO_CONNECT" 0 -- "${V[@]}" --help
has "help names VARO_CONNECT" "$work/out" "VARO_CONNECT"
export VARO_CONNECT="$conn"

# ---- the exit rule and dumps that fail
run "dump" 0 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/p.dmp"
has "dump count" "$work/out" "2 records dumped from table Products."
cp "$work/p.dmp" "$work/p.good"
run "dump with a bad where" 1 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/p.dmp" --where "NoSuchColumn = 1"
has "bad where reason" "$work/err" "could not be read"
cmp -s "$work/p.dmp" "$work/p.good" && pass || fail "a failed dump changed the file it was to replace"
if [ "$backend" = postgres ]; then
  # A connection lost in the middle of the query (the server ends the session): exit 1, the reason,
  # and the old file as it was.
  run "dump on a lost connection" 1 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/p.dmp" --where "pg_terminate_backend(pg_backend_pid())"
  has "lost connection count" "$work/out" "0 records dumped from table Products."
  has "lost connection reason" "$work/err" "could not be read"
  cmp -s "$work/p.dmp" "$work/p.good" && pass || fail "a lost connection changed the dump it was to replace"
  run "output on a lost connection" 1 -- "${V[@]}" output "$app/shop.dmd" Products -o "$work/lost.csv" --where "pg_terminate_backend(pg_backend_pid())"
  [ -e "$work/lost.csv" ] && fail "an output file was written for a lost connection" || pass
fi
run "where with a second statement" 2 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/p.dmp" --where "1=1; DELETE FROM Products"
same "second statement not run" "$(db_sql 'SELECT COUNT(*) FROM Products')" 2
# A comment that hides a quote from a scan for ';' (the statement runs on after the line end).
run "where with a comment" 2 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/p.dmp" --where "1=1 -- '
; DELETE FROM Products; --'"
same "commented statement not run" "$(db_sql 'SELECT COUNT(*) FROM Products')" 2
run "a ';' inside quotes is one condition" 0 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/q.dmp" --where "Name <> 'a;b'"
has "quoted ';'" "$work/out" "2 records dumped"
ls -a "$work" | grep -q '^\.p\.dmp\.' && fail "a temporary file was left behind" || pass
# A replaced dump keeps its permissions; a link stays a link to the file it names; a device is
# written in place (a file renamed over /dev/stdout would replace the device).
chmod 640 "$work/p.dmp"
run "dump over a file" 0 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/p.dmp"
same "mode kept" "$(stat -c %a "$work/p.dmp")" 640
ln -s p.dmp "$work/link.dmp"
run "dump through a link" 0 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/link.dmp" --where "Code = 'A1'"
[ -L "$work/link.dmp" ] && pass || fail "the link was replaced by a file"
has "the linked file was written" "$work/p.dmp" "A1"
hasnt "the linked file was replaced whole" "$work/p.dmp" "A2"
cp "$work/p.good" "$work/p.dmp"
"${V[@]}" output "$app/shop.dmd" Products -o /dev/stdout --format csv 2>"$work/err" | cat >"$work/piped"
same "output to a pipe: exit" "${PIPESTATUS[0]}" 0
has "csv on standard output" "$work/piped" '"A2","Coffee"'
[ -L /dev/stdout ] && pass || fail "/dev/stdout is no longer a link"

# dump '*' --where applies the clause to every table.
db_sql "INSERT INTO Notes (Id, Body) VALUES (1, 'one'); INSERT INTO Notes (Id, Body) VALUES (2, 'two')" >/dev/null
mkdir -p "$work/all"
run "dump * --where" 0 -- "${V[@]}" dump "$app/shop.dmd" '*' -o "$work/all" --where "1 = 0"
has "dump * --where products" "$work/out" "0 records dumped from table Products."
has "dump * --where notes" "$work/out" "0 records dumped from table Notes."
run "dump * with a clause one table cannot take" 1 -- "${V[@]}" dump "$app/shop.dmd" '*' -o "$work/all" --where "Id = 1"
has "the other table is dumped" "$work/out" "1 records dumped from table Notes."
has "the failing table is named" "$work/err" "Dump Products:"

# A real full disk: a dump, a dump '*' and an output on a 64 KiB tmpfs.
mkdir -p "$full"
if mount -t tmpfs -o size=64k tmpfs "$full" 2>/dev/null; then
  rows=""
  for i in $(seq 1 1500); do rows="$rows('N$i', 'A fairly long product name number $i', $((i % 900)).25),"; done
  db_sql "INSERT INTO Products (Code, Name, Price) VALUES ${rows%,}" >/dev/null
  cp "$work/p.good" "$full/p.dmp"
  run "dump onto a full disk" 1 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$full/p.dmp"
  has "full disk reason" "$work/err" "No space left on device"
  has "full disk count" "$work/out" "0 records dumped from table Products."
  cmp -s "$full/p.dmp" "$work/p.good" && pass || fail "the full disk cut the old dump"
  [ "$(ls -A "$full" | wc -l)" = 1 ] && pass || fail "temporary files left on the full disk: $(ls -A "$full")"
  run "dump * onto a full disk" 1 -- "${V[@]}" dump "$app/shop.dmd" '*' -o "$full"
  has "dump * full disk" "$work/err" "Dump Products:"
  cp "$work/p.good" "$full/report.htm"; printf 'old csv\n' >"$full/report.csv"
  run "output onto a full disk" 1 -- "${V[@]}" output "$app/shop.dmd" Products -o "$full/report.htm"
  has "output full disk reason" "$work/err" "No space left on device"
  cmp -s "$full/report.htm" "$work/p.good" && pass || fail "the full disk cut the old page"
  same "the old companion stays" "$(cat "$full/report.csv")" "old csv"
  umount "$full"
  # A load into a database on a full disk (SQLite): the batches stored so far stay and are counted,
  # and the load stops at the first line of the batch the disk refused, saying why.
  if [ "$backend" = sqlite ]; then
    mount -t tmpfs -o size=96k tmpfs "$full"
    sqlite3 -batch "$full/tiny.db" "$create_sql"
    run "dump of many rows" 0 -- "${V[@]}" dump "$app/shop.dmd" Products -o "$work/many.dmp"
    run "load onto a full disk" 1 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/many.dmp" \
        --connect "Driver=SQLite3;Database=$full/tiny.db;StepAPI=1;JournalMode=WAL;Timeout=1000"
    has "full disk: where it stopped" "$work/err" "The load stopped at line "
    grep -qiE "full|space" "$work/err" && pass || fail "full disk: no reason in $(cat "$work/err")"
    stored="$(sqlite3 "$full/tiny.db" 'SELECT COUNT(*) FROM Products')"
    has "full disk: the stored lines are counted" "$work/out" "$stored records loaded into table Products."
    [ "$stored" -lt 1502 ] && pass || fail "full disk: every line stored ($stored)"
    umount "$full"
  fi
  db_sql "DELETE FROM Products WHERE Code LIKE 'N%'" >/dev/null
else
  echo "SKIP full disk: no tmpfs mount here"
fi

# Output: the companion is named from the file name, not from a dot in a folder name.
mkdir -p "$work/reports.v2"
run "output html" 0 -- "${V[@]}" output "$app/shop.dmd" Products -o "$work/reports.v2/customers.htm"
[ -f "$work/reports.v2/customers.csv" ] && pass || fail "companion not beside the page"
[ -e "$work/reports.csv" ] && fail "companion written as ./reports.csv" || pass
run "output with a bad where" 1 -- "${V[@]}" output "$app/shop.dmd" Products -o "$work/o.csv" --where "NoSuchColumn = 1"
run "output usage" 2 -- "${V[@]}" output "$app/shop.dmd" Products

# ---- nothing lost in a load
db_sql "DELETE FROM Products" >/dev/null
{
  printf 'Products\tquoted\r\nCode\tName\tPrice\r\n'
  printf 'B1\tShort\r\n'                       # line 3: two values
  printf 'B2\tLong\t1\textra\r\n'              # line 4: four values
  printf 'B3\tGood\t4.20\r\n'                  # line 5
  printf 'B4\tNul\x00ok\t1\r\n'                # line 6: a NUL byte
  printf 'B5\tPrice\tabc\r\n'                  # line 7: not a number
  printf 'TOOLONGKEY\tKey\t1\r\n'              # line 8: the key is longer than 8
  printf 'B6\t"multi\r\nline"\t2\r\n'          # lines 9-10: a value across a line end
  printf 'B7\tLast\t5\r\n'                     # line 11
  printf 'B8\tDear\t5000\r\n'                 # line 12: the database's CHECK refuses it
} >"$work/bad.dmp"
run "load refuses bad lines" 1 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/bad.dmp"
has "load count" "$work/out" "3 records loaded into table Products."
has "short line" "$work/err" "line 3: 2 values where the column line names 3"
has "long line" "$work/err" "line 4: 4 values where the column line names 3"
has "NUL line" "$work/err" "line 6: the line holds a NUL byte"
has "not a number" "$work/err" "line 7: Price: \"abc\" is not a number"
has "long key" "$work/err" "line 8: Code: the value is 10 characters long"
has "database refusal" "$work/err" "bad.dmp line 12: "
grep -F "line 12: " "$work/err" | grep -qi "check" && pass || fail "the database's reason: $(cat "$work/err")"
has "failed count" "$work/err" "6 lines of $work/bad.dmp not loaded"
same "stored rows" "$(db_sql 'SELECT Code FROM Products ORDER BY Code' | tr '\n' ' ')" "B3 B6 B7 "
run "second load of the good lines" 1 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/bad.dmp"
has "second load inserts nothing" "$work/out" "0 records loaded into table Products."

# An unclosed quote is refused with its line; the lines after it still load.
db_sql "DELETE FROM Products" >/dev/null
printf 'Products\tquoted\r\nCode\tName\tPrice\r\nC1\t"open\t1\r\nC2\tTwo\t2\r\nC3\tThree\t3\r\n' >"$work/open.dmp"
run "unclosed quote" 1 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/open.dmp"
has "unclosed quote line" "$work/err" "line 3: a quoted value is not closed before the end of the file"
same "lines after the quote" "$(db_sql 'SELECT Code FROM Products ORDER BY Code' | tr '\n' ' ')" "C2 C3 "

db_sql "DELETE FROM Products" >/dev/null

# A database another process holds locked (SQLite): the load and the import wait for the busy
# time-out, and when the lock outlasts it, they stop, say where and why, and exit 1.
if [ "$backend" = sqlite ]; then
  printf 'Products\tquoted\r\nCode\tName\tPrice\r\nL1\tOne\t1\r\nL2\tTwo\t2\r\n' >"$work/lock.dmp"
  printf 'Code,Name,Price\nM1,One,1\nM2,Two,2\n' >"$work/lock.csv"
  printf '<WizardTemplate>\nName="Lock"\nInputFilename="lock.csv"\nOutputTable="Product"\nFieldSeperator=,\nFieldNames=1\n' >"$work/lock.tpl"
  for f in Code Name Price; do printf '<WizardField>\nName="%s"\nMappedTo="%s"\n</WF>\n' "$f" "$f" >>"$work/lock.tpl"; done
  printf '</WT>\n' >>"$work/lock.tpl"
  fifo="$work/lock.fifo"; mkfifo "$fifo"
  # The holder takes the write lock, says so, then holds it until its input gives more.
  (sqlite3 -batch "$db" <"$fifo" >"$work/locker.out" 2>&1) &
  locker=$!
  exec 7>"$fifo"
  hold() {  # hold WORD: takes the write lock and waits until the holder says WORD
    printf 'BEGIN IMMEDIATE;\nINSERT INTO Notes (Id, Body) VALUES (99, %s);\nSELECT %s;\n' "'held'" "'$1'" >&7
    for _ in $(seq 1 100); do grep -q "$1" "$work/locker.out" && break; sleep 0.1; done
  }
  hold locked
  short="Driver=SQLite3;Database=$db;StepAPI=1;JournalMode=WAL;Timeout=300"
  run "load under a lock that outlasts the time-out" 1 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/lock.dmp" --connect "$short"
  has "locked: stopped at the first line" "$work/err" "The load stopped at line 3"
  has "locked: the reason" "$work/err" "locked"
  has "locked: nothing counted" "$work/out" "0 records loaded into table Products."
  run "import under a lock that outlasts the time-out" 1 -- "${V[@]}" import "$app/shop.dmd" "$work/lock.tpl" --connect "$short"
  has "import locked: where and why" "$work/out" "Line 2: SQL execution error: [SQLite]database is locked"
  has "import locked: stopped early" "$work/err" "the import stopped early"
  # A lock released within the time-out is waited for: every line is stored.
  (sleep 1; printf 'COMMIT;\nDELETE FROM Notes;\n' >&7) &
  run "import waits for a short lock" 0 -- "${V[@]}" import "$app/shop.dmd" "$work/lock.tpl"
  has "import waited: both lines" "$work/out" "2 records inserted"
  wait $!
  hold relocked
  (sleep 1; printf 'COMMIT;\n.quit\n' >&7) &
  run "load waits for a short lock" 0 -- "${V[@]}" load "$app/shop.dmd" Products -i "$work/lock.dmp"
  has "waited: both lines" "$work/out" "2 records loaded into table Products."
  exec 7>&-
  wait "$locker" 2>/dev/null; locker=""
  db_sql "DELETE FROM Products; DELETE FROM Notes" >/dev/null
fi

# ---- the import: RFC 4180 quotes and line numbers
db_sql "DELETE FROM Products" >/dev/null
printf 'Code,Name,Price\n"D1","Green tea ""Sencha""",2.50\n"D2","Comma, inside",x1\n"D3","Plain",3\n' >"$work/products.csv"
cat >"$work/products.tpl" <<'TPL'
<WizardTemplate>
Name="Products"
InputFilename="products.csv"
OutputTable="Product"
FieldSeperator=,
FieldNames=1
ValidateRelatedRecords=1
SkipRows=0
<WizardField>
Name="Code"
MappedTo="Code"
</WF>
<WizardField>
Name="Name"
MappedTo="Name"
</WF>
<WizardField>
Name="Price"
MappedTo="Price"
</WF>
</WT>
TPL
run "import with a failing line" 1 -- "${V[@]}" import "$app/shop.dmd" "$work/products.tpl"
same "doubled quotes are one quote" "$(db_sql "SELECT Name FROM Products WHERE Code = 'D1'")" 'Green tea "Sencha"'
has "import failure names its line" "$work/out" "Line 3: Invalid Field Data : Price"
has "import counts" "$work/out" "2 records inserted"
# The program's own CSV output imports back unchanged.
run "output csv" 0 -- "${V[@]}" output "$app/shop.dmd" Products -o "$work/back.csv"
db_sql "DELETE FROM Products" >/dev/null
sed -e 's/products.csv/back.csv/' "$work/products.tpl" >"$work/back.tpl"
run "import of our own csv" 0 -- "${V[@]}" import "$app/shop.dmd" "$work/back.tpl"
same "round trip" "$(db_sql "SELECT Name FROM Products WHERE Code = 'D1'")" 'Green tea "Sencha"'

# ---- scripts: a line longer than 1,023 bytes stays one statement, also when its 1,023rd byte is a
# ';' inside a text (a reader cutting the line there ran two broken statements)
db_sql "DELETE FROM Notes" >/dev/null
first="INSERT INTO Notes (Id, Body) VALUES (1,"
pad="$(head -c $((1022 - ${#first} - 2)) /dev/zero | tr '\0' ' ')"
printf "%s%s'a;b');\nINSERT INTO Notes (Id, Body) VALUES (2, 'second');\n" "$first" "$pad" >"$work/long.sql"
same "the cut falls on the ';'" "$(head -c 1023 "$work/long.sql" | tail -c 1)" ";"
run "long script line" 0 -- "${V[@]}" script "$app/shop.dmd" "$work/long.sql"
has "two statements" "$work/out" "2 statements run, 0 failed."
same "both inserts" "$(db_sql 'SELECT Body FROM Notes ORDER BY Id' | tr '\n' ' ')" "a;b second "
printf 'INSERT INTO Notes (Id, Body) VALUES (3, NULL);\nINSERT INTO NoSuchTable VALUES (1);\n' >"$work/bad.sql"
run "failing script statement" 1 -- "${V[@]}" script "$app/shop.dmd" "$work/bad.sql"
has "script counts" "$work/out" "2 statements run, 1 failed."
run "missing script" 1 -- "${V[@]}" script "$app/shop.dmd" "$work/nothing.sql"
run "unknown subcommand option" 2 -- "${V[@]}" dump "$app/shop.dmd" Products --bogus

# ---- the rights of a logged-in user (the same tables, a model with logins)
L=("$work/login/shop.dmd")
db_sql "DELETE FROM Products" >/dev/null
run "GUEST may not load" 1 -- env VARO_PASSWORD=guest "${V[@]}" load "${L[@]}" Products -i "$work/two.dmp" --user guest
has "GUEST refused" "$work/err" "Security Warning: You may not store records in the table Products."
same "GUEST stored nothing" "$(db_sql 'SELECT COUNT(*) FROM Products')" 0
run "CLERK may load" 0 -- env VARO_PASSWORD=clerk "${V[@]}" load "${L[@]}" Products -i "$work/two.dmp" --user clerk
same "CLERK's rows" "$(db_sql 'SELECT COUNT(*) FROM Products')" 2
run "CLERK may dump" 0 -- env VARO_PASSWORD=clerk "${V[@]}" dump "${L[@]}" Products -o "$work/clerk.dmp" --user clerk
run "CLERK may not give a where clause" 1 -- env VARO_PASSWORD=clerk "${V[@]}" dump "${L[@]}" Products -o "$work/clerk.dmp" --where "1=1" --user clerk
has "where refused" "$work/err" "Security Warning"
run "nor to the output" 1 -- env VARO_PASSWORD=clerk "${V[@]}" output "${L[@]}" Products -o "$work/clerk.csv" --where "1=1" --user clerk
run "CLERK may not run scripts" 1 -- env VARO_PASSWORD=clerk "${V[@]}" script "${L[@]}" "$work/bad.sql" --user clerk
has "script refused" "$work/err" "You may not run scripts"
db_sql "DELETE FROM Notes" >/dev/null
run "ADMIN may run scripts" 0 -- env VARO_PASSWORD=admin "${V[@]}" script "${L[@]}" "$work/long.sql" --user admin
run "ADMIN may give a where clause" 0 -- env VARO_PASSWORD=admin "${V[@]}" dump "${L[@]}" Products -o "$work/admin.dmp" --where "1=1" --user admin
run "a wrong password" 1 -- env VARO_PASSWORD=wrong "${V[@]}" dump "${L[@]}" Products -o "$work/x.dmp" --user admin
run "logins need --user" 2 -- "${V[@]}" dump "${L[@]}" Products -o "$work/x.dmp"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
