#!/usr/bin/env bash
# scripts/check-layers on a small tree of its own: quiet on includes the
# table allows and on per-system files in their folders, and names file and
# line of each include it forbids, each system header outside its folder,
# each file name that says its system and each other per-system folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cp "$root/layers.txt" "$tree/"
mkdir -p "$tree"/{firmware/win32,transport/posix,platform/posix,platform/wx/posix,protocol,app/wx,cli/cipher,cli/station}
printf '#include <string>\n#include "firmware/DataBlock.h"\n' > "$tree/firmware/CFirmwareFile.cpp"
printf '#include <windows.h>\n#include <io.h>\n#include "platform/Utf8Path.h"\n' > "$tree/firmware/win32/ReadWholeFile.cpp"
printf '#include "platform/ISerialPort.h"\n' > "$tree/transport/CSerialComm.cpp"
printf '#include <dirent.h>\n#include "transport/PortNames.h"\n' > "$tree/transport/posix/PortNames.cpp"
printf '#include <termios.h>\n#include <sys/ioctl.h>\n#include "platform/posix/SerialPort.h"\n' > "$tree/platform/posix/SerialPort.cpp"
printf '#include "transport/CKoraComm.h"\n#include "firmware/DataBlock.h"\n' > "$tree/protocol/CDeviceProgrammer.cpp"
printf '#include <wx/frame.h>\n#include "app/CTarnelDoc.h"\n' > "$tree/app/wx/CMainFrame.cpp"
printf '#include <wx/window.h>\n#include <gtk/gtk.h>\n' > "$tree/platform/wx/Controls.cpp"
printf '#include <unistd.h>\n#include <wx/app.h>\n' > "$tree/platform/wx/posix/CInstanceLock.cpp"
printf '#include "cli/Commands.h"\n#include "cli/cipher/CipherText.h"\n' > "$tree/cli/cipher/CipherCommand.cpp"
printf '#include "cli/upload/UploadLog.h"\n' > "$tree/cli/station/StationCommand.cpp"

out=$("$root/scripts/check-layers" "$tree") || fail "a tree that keeps to the table was refused: $out"

# Wrong-way includes: firmware reaching up to transport, transport up to
# protocol, one command family into another's folder.
printf '#include "firmware/DataBlock.h"\n#include "transport/CSerialComm.h"\n' > "$tree/firmware/CFirmwareFile.cpp"
printf '#include "platform/ISerialPort.h"\n\n#include "protocol/CDeviceProgrammer.h"\n' > "$tree/transport/CSerialComm.cpp"
printf '#include "cli/Commands.h"\n#include "cli/station/Station.h"\n' > "$tree/cli/cipher/CipherCommand.cpp"
# Each system's headers outside its folder: the toolkit below the window
# layers, POSIX in a neutral file and in a Win32 one, Win32 in a POSIX one,
# our own POSIX header in a neutral file.
printf '#include <wx/string.h>\n' > "$tree/platform/Clock.cpp"
printf '#include <string>\n#include <unistd.h>\n' > "$tree/protocol/CUploadRun.cpp"
printf '#include <poll.h>\n' > "$tree/firmware/win32/ReadToEnd.cpp"
printf '#include <setupapi.h>\n' > "$tree/transport/posix/ByIdNames.cpp"
printf '#include "platform/ISerialPort.h"\n#include "platform/posix/SerialPort.h"\n' > "$tree/platform/PortErrors.cpp"
# Names and folders that say the system another way.
printf '\n' > "$tree/platform/SerialPortPosix.cpp"
printf '\n' > "$tree/firmware/win32/ReadWholeFileWin32.cpp"
mkdir -p "$tree/app/gui"
printf '\n' > "$tree/app/gui/CAboutDlg.cpp"
set +e
out=$("$root/scripts/check-layers" "$tree")
status=$?
set -e
[ "$status" -eq 1 ] || fail "exit $status on wrong includes, 1 expected"
expected=(
  'firmware/CFirmwareFile.cpp:2: layer firmware may not include "transport/CSerialComm.h" (layer transport)'
  'transport/CSerialComm.cpp:3: layer transport may not include "protocol/CDeviceProgrammer.h" (layer protocol)'
  'cli/cipher/CipherCommand.cpp:2: layer cli-cipher may not include "cli/station/Station.h" (layer cli-station)'
  'platform/Clock.cpp:1: <wx/string.h> belongs in a wx/ folder'
  'protocol/CUploadRun.cpp:2: <unistd.h> belongs in a posix/ folder'
  'firmware/win32/ReadToEnd.cpp:1: <poll.h> belongs in a posix/ folder'
  'transport/posix/ByIdNames.cpp:1: <setupapi.h> belongs in a win32/ folder'
  'platform/PortErrors.cpp:2: "platform/posix/SerialPort.h" belongs in a posix/ folder'
  'platform/SerialPortPosix.cpp: a Posix file goes in a posix/ folder, named without the suffix'
  'firmware/win32/ReadWholeFileWin32.cpp: a Win32 file goes in a win32/ folder, named without the suffix'
  'app/gui/CAboutDlg.cpp: per-system files go in posix/, win32/ or wx/, not gui/'
)
for line in "${expected[@]}"; do
  grep -qxF "$line" <<<"$out" || fail "not named: $line; got: $out"
done
[ "$(wc -l <<<"$out")" -eq "${#expected[@]}" ] || fail "more than the ${#expected[@]} faults reported: $out"
echo "check-layers: passes a clean tree, names all ${#expected[@]} faults"
