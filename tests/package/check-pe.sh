#!/usr/bin/env bash
# The Windows programs as built: address space layout randomisation with
# 64-bit addresses (dynamic base, high entropy), no executable data (NX), no
# link time in the PE header, and no path of the source or the build tree.
# tarnel-cli.exe also starts without the window system: none of its DLLs is
# in the import table (code of the desktop's linked in would bring them).
#
# usage: check-pe.sh OBJDUMP PROGRAM.exe...
# Environment: SOURCE_DIR, BUILD_DIR.
set -euo pipefail
: "${SOURCE_DIR:?}" "${BUILD_DIR:?}"
objdump="$1"
shift
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for program in "$@"; do
  name="$(basename "$program")"
  headers="$(TZ=UTC "$objdump" -p "$program")"
  # DllCharacteristics and the names of its bits, one a line after it.
  flags="$(sed -n '/^DllCharacteristics/,/^[A-Za-z]/p' <<< "$headers")"
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<< "$flags" || fail "$name lacks $flag: $flags"
  done
  stamp="$(sed -n 's/^Time\/Date[[:space:]]*//p' <<< "$headers")"
  [[ "$stamp" == "Thu Jan  1 00:00:00 1970" ]] || fail "$name carries the link time $stamp"
  if [[ "$name" == tarnel-cli.exe ]]; then
    imports="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<< "$headers")"
    for dll in USER32.dll GDI32.dll COMCTL32.dll COMDLG32.dll; do
      if grep -qixF "$dll" <<< "$imports"; then fail "$name imports the window system's $dll: ${imports//$'\n'/ }"; fi
    done
  fi
  for path in "$SOURCE_DIR" "$BUILD_DIR"; do
    if grep -qaF "$path" "$program"; then fail "$name holds the build path $path"; fi
  done
done
echo "check-pe: $# programs with ASLR, NX, no time stamp and no build path, the command line without the window system"
