#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: quiet on includes the
# table allows, and names file and line of each include it forbids.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$root/layers.txt" "$tree/"
mkdir -p "$tree"/{firmware,transport,platform,platform/gui,protocol,app/gui}
printf '#include <string>\n#include "firmware/DataBlock.h"\n' > "$tree/firmware/CFirmwareFile.cpp"
printf '#include "platform/SerialPort.h"\n' > "$tree/transport/CSerialComm.cpp"
printf '#include "transport/CKoraComm.h"\n#include "firmware/DataBlock.h"\n' > "$tree/protocol/CDeviceProgrammer.cpp"
printf '#include <wx/frame.h>\n#include "app/CTarnelDoc.h"\n' > "$tree/app/gui/CMainFrame.cpp"
printf '#include <wx/window.h>\n' > "$tree/platform/gui/Controls.cpp"

out=$("$root/scripts/check-layers" "$tree") || fail "a tree that keeps to the table was refused: $out"

# Wrong-way includes: firmware reaching up to transport, transport up to
# protocol, a toolkit header below the window layers.
printf '#include "firmware/DataBlock.h"\n#include "transport/CSerialComm.h"\n' > "$tree/firmware/CFirmwareFile.cpp"
printf '#include "platform/SerialPort.h"\n\n#include "protocol/CDeviceProgrammer.h"\n' > "$tree/transport/CSerialComm.cpp"
printf '#include <wx/string.h>\n' > "$tree/platform/Clock.cpp"
set +e
out=$("$root/scripts/check-layers" "$tree")
status=$?
set -e
[ "$status" -eq 1 ] || fail "exit $status on wrong includes, 1 expected"
grep -qx 'firmware/CFirmwareFile.cpp:2: layer firmware may not include "transport/CSerialComm.h" (layer transport)' <<<"$out" ||
  fail "firmware include not named: $out"
grep -qx 'transport/CSerialComm.cpp:3: layer transport may not include "protocol/CDeviceProgrammer.h" (layer protocol)' <<<"$out" ||
  fail "transport include not named: $out"
grep -qx 'platform/Clock.cpp:1: layer platform may not include the toolkit header <wx/string.h>' <<<"$out" ||
  fail "toolkit include not named: $out"
[ "$(wc -l <<<"$out")" -eq 3 ] || fail "more than the three faults reported: $out"
echo "check-layers: passes a clean tree, names all three wrong includes"
