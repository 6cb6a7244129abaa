#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/upload/UploadPort.h"
#include "platform/AppendFile.h"

namespace cli {

// The firmware file as the log names it: read once, before the uploads.
struct LoggedFirmware {
    std::string path;  // absolute
    std::string sha256;
    std::uint64_t size = 0;  // bytes of the file
    int pages = 0;
};

// The file's identity from its bytes; `pages` as the image counts them.
LoggedFirmware loggedFirmware(const std::string& path, const std::string& bytes, int pages);

// One upload as it starts (no result yet) or as it ended.
struct LoggedUpload {
    std::chrono::system_clock::time_point startedAt;
    std::chrono::milliseconds duration{0};
    const PortResult* result = nullptr;  // none: it is starting
    std::string port;                    // as the result names it
    std::string device;                  // the device node, links followed
    // Where udev and sysfs have them; empty otherwise.
    std::string byId;  // the serial/by-id name
    std::string usbSerial;
    std::string vendorId;
    std::string productId;
};

// "2026-12-24T13:45:07.123Z".
std::string isoTimeUtc(std::chrono::system_clock::time_point time);

// The record of one upload, as a line of the log holds it: "started"
// before its first byte (without the fields of its end), then how it ended.
// A name that is not UTF-8 comes with its bytes in hex beside it
// (`pathBytes` for `file`, `portBytes`, `deviceBytes`, `byIdBytes`).
nlohmann::ordered_json logRecord(const std::string& host, const LoggedFirmware& firmware,
                                 const LoggedUpload& upload);

// The --log file: one JSON object per line, appended whole or not at all
// (platform::CAppendFile, which opens the file by its path for each record),
// so the lines of several uploads, threads or processes sharing the file
// never mix, and a rotated log gets the records that follow.
class CUploadLog {
public:
    // Opens (creates) the file; throws std::runtime_error when it cannot.
    CUploadLog(const std::string& path, LoggedFirmware firmware);

    // Appends the record of an upload that starts or has ended. Empty when
    // it was kept; else a message that tells why and how the upload ended.
    std::string record(const LoggedUpload& upload);

    const LoggedFirmware& firmware() const { return m_firmware; }

private:
    platform::CAppendFile m_file;
    std::string m_host;
    LoggedFirmware m_firmware;
};

// The log at `path` for the uploads of `file`, whose `bytes` (as read for
// the upload: hashed and counted here) give `pages` as the image counts
// them; throws std::runtime_error when the log cannot be opened.
std::unique_ptr<CUploadLog> openUploadLog(const std::string& path, const std::string& file,
                                          const std::string& bytes, int pages);

// Runs one upload, timed, with its records in `log` (when there is one):
// the start before it, and the end as soon as it has ended. `label` names
// the port in the records, `port` is what the upload opens (a port name, a
// device path or a link to one): the device and what udev and sysfs know of
// it are looked up before the upload, while it is there. `byId`, when
// given, is the port's link name in the folder it was found in (a
// station's watched folder); else the by-id folder is searched for one. A
// start that could not be recorded sends nothing: the upload fails with
// EXIT_LOG_ERROR. An end that could not be recorded leaves the result as it
// is, with `logError` set (its exit code is then EXIT_LOG_ERROR).
PortResult loggedUpload(CUploadLog* log, const std::string& label, const std::string& port,
                        const std::function<PortResult()>& upload, const std::string& byId = {});

}  // namespace cli
