#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/display/UploadProgress.h"
#include "platform/Clock.h"
#include "platform/ISerialPort.h"

namespace cli {

class CUploadTrace;

// The outcome of one port's upload.
struct PortResult {
    std::string port;    // as the user named it (or "simulator")
    std::string device;  // the device it resolved to, once opened
    int pages = 0;       // pages in the file
    int pagesSent = 0;
    std::optional<UploadFailure> failure;  // none: the whole run went through
    std::string logError;  // why its record is not in the log; empty when it is (or no log)

    // EXIT_LOG_ERROR when its record was not kept, else the run's own.
    int exitCode() const;
    // Counted as failed: the run, or the keeping of its record.
    bool failed() const { return failure || !logError.empty(); }
};

// One upload over one port: the upload run the desktop tool's Upload command
// makes (open, 19200 bit/s, listen for the answer, connect, every page,
// finish, stop listening, 9600 bit/s, close). Any failure ends the run at
// once and releases the port (reader stopped, port closed). `interrupted` is
// looked at after every byte and before every step; once set the link is
// shut down and the run fails. `label` names the port in reports; `port` is
// what is opened, with `device` (none: the system's serial port). What is
// sent comes from `bytes`, the firmware file `file` as read (and checked,
// and logged) before: the file is not read again.
PortResult uploadToPort(const std::string& label, const std::string& port, const std::string& file,
                        std::string_view bytes, IUploadObserver& observer, CUploadTrace* trace,
                        const std::atomic<bool>& interrupted,
                        platform::CClock& clock = platform::systemClock(),
                        std::unique_ptr<platform::ISerialPort> device = nullptr);

}  // namespace cli
