#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ISerialPort.h"
#include "transport/CIoState.h"

namespace transport {

// Handler the reader thread calls: (userValue, line-error flags).
using ReceiveCallback = std::function<void(int userValue, std::uint32_t errorFlags)>;

// The byte channel to a device: owns the port and the name it was opened
// by, and declares what a concrete channel provides. Results follow the
// tool's convention: 1 (or a byte count) for success, 0 for failure;
// lastError() then tells why (errno text, port, step).
//
// The port is the system's serial port unless another is given (an
// in-memory line of a test or a simulation). Names are resolved to device
// paths here for every port; an in-memory line takes the path a name
// resolves to.
class CIoController {
public:
    explicit CIoController(std::unique_ptr<platform::ISerialPort> port = nullptr);
    virtual ~CIoController();
    CIoController(const CIoController&) = delete;
    CIoController& operator=(const CIoController&) = delete;

    // Opens a port name ("COM3", resolved as PortNames.h describes) or a
    // device path, exclusive to this process. 0 when it is missing, not
    // permitted or busy.
    virtual int open(const std::string& name);
    // 1 when closed or not open; restores the device's original settings.
    virtual int close();
    virtual int isOpen() const;

    virtual unsigned write(const std::uint8_t* buffer, unsigned count) = 0;
    virtual unsigned read(std::uint8_t* buffer, unsigned count) = 0;
    virtual int setTimeout(unsigned milliseconds) = 0;
    virtual int setState(const CIoState& state) = 0;
    virtual int getState(CIoState& state) = 0;
    virtual int purge(int ignored) = 0;
    virtual int startReader(ReceiveCallback callback, int userValue, unsigned threshold) = 0;
    virtual int stopReader() = 0;

    const std::string& portName() const { return m_portName; }
    // The device path the name resolved to (empty while closed).
    const std::string& devicePath() const { return m_handle->path(); }
    // Why the last failing operation failed; empty when nothing failed.
    std::string lastError() const;

protected:
    std::string m_portName;                           // empty while closed
    std::unique_ptr<platform::ISerialPort> m_handle;  // never null
    std::string m_nameError;                          // a name that maps to no device
    std::string m_triedName;  // the device (or name) the last open tried, also when it failed
};

}  // namespace transport
