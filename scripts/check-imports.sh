#!/usr/bin/env bash
# Checks that a Windows program imports only DLLs that every Windows system
# has: the runtime (libstdc++, libgcc, winpthread) must be linked in statically.
# A third argument names DLLs (an extended regular expression, matched in
# lower case) that the program must not import even though Windows has them.
#   scripts/check-imports.sh <objdump> <program.exe> [forbidden]
set -euo pipefail
objdump=$1
exe=$2
forbidden=${3:-}
imports=$("$objdump" -p "$exe" | awk '/DLL Name:/ { print $3 }')
[ -n "$imports" ] || { echo "$exe: no imports found" >&2; exit 1; }

allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|advapi32|shell32|shlwapi|ole32|oleaut32|uuid|ws2_32|crypt32|bcrypt|secur32|iphlpapi|normaliz|wldap32|winmm|psapi|version|wintrust|uxtheme|dwmapi|imm32|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
bad=0
while read -r dll; do
  lower=$(echo "$dll" | tr 'A-Z' 'a-z')
  if ! echo "$lower" | grep -qE "$allowed"; then
    echo "$exe imports $dll, which is not part of Windows" >&2
    bad=1
  elif [ -n "$forbidden" ] && echo "$lower" | grep -qE "$forbidden"; then
    echo "$exe imports $dll, which it must load at run time" >&2
    bad=1
  fi
done <<< "$imports"
[ $bad = 0 ] || exit 1
echo "$(basename "$exe"): $(echo $imports)"
