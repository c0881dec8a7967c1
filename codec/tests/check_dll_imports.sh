#!/bin/sh
# Checks a DLL's import and export tables against an allow-list.
#   check_dll_imports.sh OBJDUMP DLL ALLOWED
# ALLOWED holds lines "import NAME.dll" (DLLs it may import; case does not
# matter, as for Windows) and "export NAME" (exactly the names it exports);
# "#" starts a comment.
set -eu
objdump=$1 dll=$2 allowed=$3

dump=$("$objdump" -p "$dll")
imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: *//p' | tr 'A-Z' 'a-z' | sort -u)
# The export name table: "[ordinal] name" lines after its heading.
exports=$(printf '%s\n' "$dump" |
  sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort -u)
allowed_imports=$(sed -n 's/^import[[:space:]]*//p' "$allowed" | tr 'A-Z' 'a-z' | sort -u)
allowed_exports=$(sed -n 's/^export[[:space:]]*//p' "$allowed" | sort -u)

status=0
echo "imports:" $imports
echo "exports:" $exports
for name in $imports; do
  if ! printf '%s\n' "$allowed_imports" | grep -qxF "$name"; then
    echo "not allowed: imports $name"
    status=1
  fi
done
if [ "$exports" != "$allowed_exports" ]; then
  echo "exports differ from the list:"
  printf '%s\n' "$allowed_exports" > "${TMPDIR:-/tmp}/zm_allowed_exports.$$"
  printf '%s\n' "$exports" | diff "${TMPDIR:-/tmp}/zm_allowed_exports.$$" - || true
  rm -f "${TMPDIR:-/tmp}/zm_allowed_exports.$$"
  status=1
fi
[ -n "$imports" ] || { echo "no import table found"; status=1; }
exit $status
