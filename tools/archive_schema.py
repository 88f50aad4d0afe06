"""The run archive's schema as the tools read it: app/ArchiveSchema.sql, the program's own, run into an
in-memory database, gives the tables in order and the application id and version an archive holds."""
import os
import sqlite3

SCHEMA_FILE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "app", "ArchiveSchema.sql")
# "SWLM": tools/sweep's all.sqlite, the tables of a sweep's run archives merged, with the schema's version.
MERGED_APPLICATION_ID = 1398230093


def read_schema():
    db = sqlite3.connect(":memory:")
    try:
        with open(SCHEMA_FILE, encoding="utf-8") as file:
            db.executescript(file.read())
        tables = tuple(row[0] for row in db.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"))
        return db.execute("PRAGMA application_id").fetchone()[0], db.execute("PRAGMA user_version").fetchone()[0], \
            tables
    finally:
        db.close()


APPLICATION_ID, VERSION, TABLES = read_schema()


def refusal(db, accepted=(APPLICATION_ID,), database="main"):
    """Why the archive open in db as database is not read, or None: its application id is one of accepted and
    its version the schema's, or both are 0 (an archive written before they were set, read as it always was)."""
    held = db.execute(f"PRAGMA {database}.application_id").fetchone()[0]
    version = db.execute(f"PRAGMA {database}.user_version").fetchone()[0]
    if (held, version) == (0, 0) or (held in accepted and version == VERSION):
        return None
    if held == MERGED_APPLICATION_ID and held not in accepted:
        return "is a sweep's merged archive (all.sqlite), not one run's"
    if held not in accepted:
        return f"is not a Swimlab archive (application id {held})"
    return (f"was written by {'a newer' if version > VERSION else 'an older'} Swimlab (archive version {version}; "
            f"this one reads {VERSION})")
