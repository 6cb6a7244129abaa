#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "cli/UploadPort.h"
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

// One upload as it ended.
struct LoggedUpload {
    std::chrono::system_clock::time_point startedAt;
    std::chrono::milliseconds duration{0};
    const PortResult* result = nullptr;
    std::string device;  // the device node, links followed
    // Where udev and sysfs have them; empty otherwise.
    std::string byId;  // the serial/by-id name
    std::string usbSerial;
    std::string vendorId;
    std::string productId;
};

// "2026-12-24T13:45:07.123Z".
std::string isoTimeUtc(std::chrono::system_clock::time_point time);

// The record of one upload, as a line of the log holds it.
nlohmann::ordered_json logRecord(const std::string& host, const LoggedFirmware& firmware,
                                 const LoggedUpload& upload);

// The --log file: one JSON object per line, appended. Each record is one
// write to a file opened for appending (platform::CAppendFile), so the
// lines of several uploads, threads or processes sharing the file never mix.
class CUploadLog {
public:
    // Opens (creates) the file; throws std::runtime_error when it cannot.
    CUploadLog(const std::string& path, LoggedFirmware firmware);

    // Appends the record of an upload that has ended; a failed write is
    // said on standard error (the upload's result stands).
    void record(const LoggedUpload& upload);

    const LoggedFirmware& firmware() const { return m_firmware; }

private:
    std::string m_path;
    platform::CAppendFile m_file;
    std::string m_host;
    LoggedFirmware m_firmware;
};

// The log at `path` for the uploads of `file`, whose `bytes` (as read for
// the upload: hashed and counted here) give `pages` as the image counts
// them; throws std::runtime_error when the log cannot be opened.
std::unique_ptr<CUploadLog> openUploadLog(const std::string& path, const std::string& file,
                                          const std::string& bytes, int pages);

// Runs one upload, timed, and appends its record to `log` (when there is
// one) as soon as it has ended. `port` is what the upload opens (a port
// name, a device path or a link to one): the device and what udev and
// sysfs know of it are looked up before the upload, while it is there.
// `byId`, when given, is the port's link name in the folder it was found in
// (a station's watched folder); else the by-id folder is searched for one.
PortResult loggedUpload(CUploadLog* log, const std::string& port,
                        const std::function<PortResult()>& upload, const std::string& byId = {});

}  // namespace cli
