#include "cli/upload/UploadLog.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <utility>

#include "cli/ExitCode.h"
#include "cli/JsonText.h"
#include "cli/ToolVersion.h"
#include "cli/upload/Sha256.h"
#include "platform/Utf8Path.h"
#include "transport/ByIdNames.h"
#include "transport/PortNames.h"

namespace cli {

namespace {

nlohmann::ordered_json orNull(const std::string& text)
{
    return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

// A name under `key`, or null where there is none; its bytes beside it
// under `key` + "Bytes" when it is not UTF-8.
void putNameOrNull(nlohmann::ordered_json& record, const std::string& key, const std::string& name)
{
    if (name.empty()) {
        record[key] = nullptr;
    } else {
        putName(record, key, name, key + "Bytes");
    }
}

// How an upload ended, for a message about its record.
std::string outcomeOf(const PortResult& result)
{
    if (!result.failure) {
        return "done, " + pagesText(result.pagesSent) + " sent";
    }
    return "exit " + std::to_string(result.failure->exitCode) + ", " +
           failureLine(*result.failure, result.port);
}

}  // namespace

LoggedFirmware loggedFirmware(const std::string& path, const std::string& bytes, int pages)
{
    std::error_code ec;
    const std::filesystem::path absolute =
        std::filesystem::absolute(platform::pathFromUtf8(path), ec);
    return {ec ? path : platform::utf8FromPath(absolute.lexically_normal()), sha256Hex(bytes),
            bytes.size(), pages};
}

std::string isoTimeUtc(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const auto day = floor<days>(ms);
    const year_month_day date{day};
    const hh_mm_ss clock{ms - day};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

nlohmann::ordered_json logRecord(const std::string& host, const LoggedFirmware& firmware,
                                 const LoggedUpload& upload)
{
    nlohmann::ordered_json record;
    record["time"] = isoTimeUtc(upload.startedAt);
    record["host"] = host;
    record["tool"] = kToolVersion;
    putName(record, "file", firmware.path, "pathBytes");
    record["sha256"] = firmware.sha256;
    record["size"] = firmware.size;
    record["pages"] = firmware.pages;
    putName(record, "port", upload.result ? upload.result->port : upload.port, "portBytes");
    putNameOrNull(record, "device", upload.device);
    putNameOrNull(record, "byId", upload.byId);
    record["usbSerial"] = orNull(upload.usbSerial);
    record["vendorId"] = orNull(upload.vendorId);
    record["productId"] = orNull(upload.productId);
    if (!upload.result) {
        record["result"] = "started";
        return record;
    }
    const PortResult& result = *upload.result;
    if (!result.failure) {
        record["result"] = "done";
    } else if (result.failure->exitCode == EXIT_INTERRUPTED) {
        record["result"] = "interrupted";
    } else {
        record["result"] = "failed";
        // null: a failure of the tool's own, which has no string-table id
        record["id"] = result.failure->id != 0 ? nlohmann::ordered_json(result.failure->id)
                                               : nlohmann::ordered_json();
        record["message"] = failureText(*result.failure);
        record["detail"] = result.failure->detail;
    }
    record["exitCode"] = result.exitCode();
    record["pagesSent"] = result.pagesSent;
    record["durationMs"] = upload.duration.count();
    return record;
}

CUploadLog::CUploadLog(const std::string& path, LoggedFirmware firmware)
    : m_file(path), m_host(platform::hostName()), m_firmware(std::move(firmware))
{
}

std::string CUploadLog::record(const LoggedUpload& upload)
{
    const std::string why = m_file.append(jsonText(logRecord(m_host, m_firmware, upload)) + '\n');
    if (why.empty()) {
        return {};
    }
    return upload.result
               ? m_file.path() + ": the record of " + upload.result->port + " was not kept (" +
                     why + "); the upload itself: " + outcomeOf(*upload.result)
               : m_file.path() + ": the start of " + upload.port + " could not be recorded (" +
                     why + "); nothing was sent";
}

std::unique_ptr<CUploadLog> openUploadLog(const std::string& path, const std::string& file,
                                          const std::string& bytes, int pages)
{
    try {
        return std::make_unique<CUploadLog>(path, loggedFirmware(file, bytes, pages));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string("the log: ") + e.what());
    }
}

PortResult loggedUpload(CUploadLog* log, const std::string& label, const std::string& port,
                        const std::function<PortResult()>& upload, const std::string& byId)
{
    if (!log) {
        return upload();
    }
    LoggedUpload entry;
    entry.port = label;
    const std::string path = transport::resolvePortName(port);
    if (!path.empty()) {
        std::error_code ec;
        const std::filesystem::path node = std::filesystem::canonical(path, ec);
        entry.device = ec ? path : node.string();
        const transport::DeviceIdentity identity = transport::deviceIdentity(path);
        entry.byId = identity.byId;
        entry.usbSerial = identity.serialNumber;
        entry.vendorId = identity.vendorId;
        entry.productId = identity.productId;
    }
    if (!byId.empty()) {
        entry.byId = byId;
    }
    entry.startedAt = std::chrono::system_clock::now();
    const auto start = std::chrono::steady_clock::now();
    // No instrument is programmed without a trace of it in the log.
    auto say = [](const std::string& message) {
        std::cerr << "tarnel-cli: " + message + '\n' << std::flush;
    };
    if (std::string why = log->record(entry); !why.empty()) {
        say(why);
        PortResult refused;
        refused.port = label;
        refused.pages = log->firmware().pages;
        refused.failure = UploadFailure{
            0, 0, "nothing was sent: the start could not be recorded in the log", EXIT_LOG_ERROR};
        refused.logError = std::move(why);
        return refused;
    }
    PortResult result = upload();
    entry.duration = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    entry.result = &result;
    result.logError = log->record(entry);
    if (!result.logError.empty()) {
        say(result.logError);
    }
    return result;
}

}  // namespace cli
