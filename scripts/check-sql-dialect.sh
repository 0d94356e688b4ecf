#!/bin/sh
# Engine-specific SQL lives in the dialect classes only (src/core/datastore/*dialect.*).
# Lists every other line of the program's sources that names an engine's catalog, settings
# statements, collations or non-standard statements, and fails when there is one.
root="${1:-$(dirname "$0")/..}"
cd "$root" || exit 2
pattern='sqlite_(master|schema|sequence)|pragma_[a-z]|PRAGMA[ _]|COLLATE NOCASE|AUTOINCREMENT|last_insert_rowid|BEGIN IMMEDIATE|NOT INDEXED|writable_schema|"QSQLITE|QSQLITE_|strftime\(|ON CONFLICT|INSERT OR (REPLACE|IGNORE)|\bVACUUM\b|\bREINDEX\b|\bILIKE\b'
found=$(grep -rnE "$pattern" src app --include='*.cpp' --include='*.h' | grep -vE '^src/core/datastore/[a-z]*dialect\.(cpp|h):')
if [ -n "$found" ]; then
    echo "Engine-specific SQL outside the dialect classes:"
    echo "$found"
    exit 1
fi
echo "No engine-specific SQL outside the dialect classes."
