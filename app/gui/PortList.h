#pragma once

#include <string>
#include <vector>

// The numbers n of the ports COMn that can be opened, ascending, then -1.
std::vector<int> scanPortNumbers();

// The port box's tooltip for the chosen name: the device behind it ("COM1:
// /dev/ttyUSB0 (usb-FTDI_...)"), marked when it is not there, or why the
// name maps to none.
std::string describePort(const std::string& name);

// The tooltip when the scan found no port: every COM name with its device
// or why it has none.
std::string describeNoPort();
