#pragma once

#include <windows.h>

#include "platform/ISerialPort.h"

namespace platform::win32 {

// The driver's DCB with the line settings of a set-up: the rate, data bits,
// parity and stop bits asked for, and no XON/XOFF (fOutX, fInX and
// fTXContinueOnXoff clear). Every other field keeps the driver's value,
// hardware handshake and the DTR and RTS control among them: the line stays
// as the driver had it set up, as the POSIX port keeps CRTSCTS.
DCB lineDcb(DCB driver, const LineSettings& settings);

}  // namespace platform::win32
