#pragma once

#include <string>

#include "transport/PortNames.h"

// What the command line says about where a COM name's device came from.
namespace cli {

// "the ports file", "TARNEL_COM3", "the 2nd device", ... for a port listing;
// empty where the device's path says it (a path given, Windows' \\.\COM3).
std::string sourceText(const std::string& name, transport::PortSource source);

// For a COM name that stands for the n-th device of the device folder now
// (no TARNEL_COMn, no line of the ports file), which device that is and how
// to fix it; empty for any other name.
std::string nthDeviceNote(const std::string& name);

// The device a port name stands for, to tell two names of one device apart
// from two devices: its real path once resolved (links followed), else
// the name itself.
std::string deviceOf(const std::string& name);

}  // namespace cli
