// The traceability log's records: their fields for each way an upload
// ends, the time's form, and whole lines from many writers at once.
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/JsonText.h"
#include "cli/upload/UploadLog.h"
#include "tests/support/Files.h"

using cli::CUploadLog;
using cli::LoggedFirmware;
using cli::LoggedUpload;
using cli::PortResult;
using cli::UploadFailure;

namespace {

LoggedFirmware firmware()
{
    return cli::loggedFirmware("fw.mot", "S0030000FC\r\n", 5);
}

PortResult result(std::optional<UploadFailure> failure, int pagesSent)
{
    PortResult r;
    r.port = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
    r.device = "/dev/ttyUSB0";
    r.pages = 5;
    r.pagesSent = pagesSent;
    r.failure = std::move(failure);
    return r;
}

TEST(UploadLog, TimeIsUtcWithMilliseconds)
{
    using namespace std::chrono;
    // 2026-12-24 13:45:07.089 UTC
    const system_clock::time_point at{milliseconds(1798119907089LL)};
    EXPECT_EQ(cli::isoTimeUtc(at), "2026-12-24T13:45:07.089Z");
    EXPECT_EQ(cli::isoTimeUtc(system_clock::time_point{}), "1970-01-01T00:00:00.000Z");
}

TEST(UploadLog, FirmwareIsNamedByItsAbsolutePathHashAndSize)
{
    const LoggedFirmware f = firmware();
    EXPECT_TRUE(f.path.front() == '/' && f.path.size() > 7 &&
                f.path.compare(f.path.size() - 7, 7, "/fw.mot") == 0)
        << f.path;
    EXPECT_EQ(f.size, 12u);
    EXPECT_EQ(f.sha256, cli::loggedFirmware("x", "S0030000FC\r\n", 5).sha256);
    EXPECT_EQ(f.sha256.size(), 64u);
}

struct RecordCase {
    const char* name;
    std::optional<UploadFailure> failure;
    int pagesSent;
    const char* result;
    int exitCode;
};

void PrintTo(const RecordCase& c, std::ostream* os)
{
    *os << c.name;
}

class UploadLogRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(UploadLogRecord, HoldsTheUploadAndNothingElse)
{
    const RecordCase& c = GetParam();
    const PortResult r = result(c.failure, c.pagesSent);
    LoggedUpload upload;
    upload.startedAt = std::chrono::system_clock::time_point{std::chrono::milliseconds(1000)};
    upload.duration = std::chrono::milliseconds(7612);
    upload.result = &r;
    upload.device = "/dev/ttyUSB0";
    upload.byId = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
    upload.usbSerial = "A10K2B7X";
    upload.vendorId = "0403";
    upload.productId = "6001";
    const nlohmann::ordered_json record = cli::logRecord("bench-3", firmware(), upload);

    EXPECT_EQ(record["time"], "1970-01-01T00:00:01.000Z");
    EXPECT_EQ(record["host"], "bench-3");
    EXPECT_EQ(record["tool"].get<std::string>().rfind("tarnel-cli ", 0), 0u);
    EXPECT_EQ(record["sha256"], firmware().sha256);
    EXPECT_EQ(record["size"], 12);
    EXPECT_EQ(record["pages"], 5);
    EXPECT_EQ(record["port"], "usb-FTDI_FT232R_A10K2B7X-if00-port0");
    EXPECT_EQ(record["device"], "/dev/ttyUSB0");
    EXPECT_EQ(record["byId"], "usb-FTDI_FT232R_A10K2B7X-if00-port0");
    EXPECT_EQ(record["usbSerial"], "A10K2B7X");
    EXPECT_EQ(record["vendorId"], "0403");
    EXPECT_EQ(record["productId"], "6001");
    EXPECT_EQ(record["result"], c.result);
    EXPECT_EQ(record["exitCode"], c.exitCode);
    EXPECT_EQ(record["pagesSent"], c.pagesSent);
    EXPECT_EQ(record["durationMs"], 7612);
    if (std::string(c.result) == "failed") {
        EXPECT_EQ(record["id"], c.failure->id);
        EXPECT_EQ(record["message"], "Could not connect to device.");
        EXPECT_EQ(record["detail"], c.failure->detail);
    } else {
        EXPECT_FALSE(record.contains("id"));
        EXPECT_FALSE(record.contains("message"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Results, UploadLogRecord,
    ::testing::Values(RecordCase{"Done", std::nullopt, 5, "done", 0},
                      RecordCase{"Failed", UploadFailure{103, 103, "no answer to the wake-up", 5},
                                 0, "failed", 5},
                      RecordCase{"Interrupted", UploadFailure{0, 0, "Interrupted", 130}, 2,
                                 "interrupted", 130}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure of the tool's own (the firmware file gone since the station
// started) has no string-table id: null, its message and detail apart.
TEST(UploadLog, AFailureOfTheToolsOwnHasNoId)
{
    const PortResult r =
        result(UploadFailure{0, 0, "/lab/fw.mot can no longer be read (No such file or directory)",
                             3, "Could not open file."},
               0);
    LoggedUpload upload;
    upload.result = &r;
    const nlohmann::ordered_json record = cli::logRecord("", firmware(), upload);
    EXPECT_EQ(record["result"], "failed");
    EXPECT_TRUE(record["id"].is_null()) << record.dump();
    EXPECT_EQ(record["message"], "Could not open file.");
    EXPECT_EQ(record["detail"], "/lab/fw.mot can no longer be read (No such file or directory)");
    EXPECT_EQ(record["exitCode"], 3);
}

// Before its first byte an upload has a record of its start: the same
// fields as its end, up to the result, which says "started".
TEST(UploadLog, TheStartIsRecordedWithoutAResult)
{
    LoggedUpload upload;
    upload.startedAt = std::chrono::system_clock::time_point{std::chrono::milliseconds(1000)};
    upload.port = "usb-FTDI_FT232R_A10K2B7X-if00-port0";
    upload.device = "/dev/ttyUSB0";
    const nlohmann::ordered_json record = cli::logRecord("bench-3", firmware(), upload);
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "host", "tool", "file", "sha256", "size",
                                              "pages", "port", "device", "byId", "usbSerial",
                                              "vendorId", "productId", "result"}));
    EXPECT_EQ(record["result"], "started");
    EXPECT_EQ(record["time"], "1970-01-01T00:00:01.000Z");
    EXPECT_EQ(record["port"], "usb-FTDI_FT232R_A10K2B7X-if00-port0");
}

// Names from outside that are not UTF-8 are written with U+FFFD, and their
// bytes beside them, so that the file and the port can still be found.
TEST(UploadLog, NamesThatAreNotUtf8KeepTheirBytes)
{
    PortResult r = result(std::nullopt, 5);
    r.port = "usb-\xE9";
    LoggedUpload upload;
    upload.result = &r;
    upload.device = "/dev/pts/\xE9";
    upload.byId = "usb-\xE9";
    const nlohmann::ordered_json record =
        cli::logRecord("", cli::loggedFirmware("/fw-\xE9t\xE9.mot", "S0030000FC\r\n", 5), upload);
    const nlohmann::json line = nlohmann::json::parse(cli::jsonText(record));
    const std::pair<const char*, const char*> expected[] = {
        {"file", "/fw-\xEF\xBF\xBDt\xEF\xBF\xBD.mot"},
        {"pathBytes", "2F66772DE974E92E6D6F74"},
        {"port", "usb-\xEF\xBF\xBD"},
        {"portBytes", "7573622DE9"},
        {"deviceBytes", "2F6465762F7074732FE9"},
        {"byIdBytes", "7573622DE9"},
        {"result", "done"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(line[key], value) << key;
    }
}

// Where sysfs and udev know nothing, the fields are null, not guessed.
TEST(UploadLog, UnknownFieldsAreNull)
{
    const PortResult r = result(std::nullopt, 5);
    LoggedUpload upload;
    upload.result = &r;
    const nlohmann::ordered_json record = cli::logRecord("", firmware(), upload);
    for (const char* field : {"device", "byId", "usbSerial", "vendorId", "productId"}) {
        EXPECT_TRUE(record[field].is_null()) << field;
    }
}

// Processes and threads appending to one log at once, with records far
// longer than a pipe's atomic write: every line is one whole record.
TEST(UploadLog, ConcurrentWritersNeverMixALine)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("log.jsonl");
    constexpr int kProcesses = 4;
    constexpr int kThreads = 3;
    constexpr int kRecords = 150;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CUploadLog log(path, firmware());
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t) {
                threads.emplace_back([&log, p, t] {
                    for (int i = 0; i < kRecords; ++i) {
                        // Long and different in every record.
                        const std::string detail(6000 + (p * 131 + t * 17 + i) % 900,
                                                 static_cast<char>('a' + (p * kThreads + t) % 26));
                        const PortResult r = result(UploadFailure{103, 103, detail, 5}, i);
                        LoggedUpload upload;
                        upload.result = &r;
                        upload.device = "p" + std::to_string(p) + "t" + std::to_string(t);
                        log.record(upload);
                    }
                });
            }
            for (auto& thread : threads) {
                thread.join();
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    std::istringstream lines(testsupport::readFile(path));
    std::map<std::string, int> perWriter;
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        nlohmann::json record;
        ASSERT_NO_THROW(record = nlohmann::json::parse(line)) << "line " << count + 1;
        const std::string detail = record["detail"];
        ASSERT_EQ(detail.find_first_not_of(detail.front()), std::string::npos)
            << "line " << count + 1;
        ++perWriter[record["device"]];
    }
    EXPECT_EQ(count, kProcesses * kThreads * kRecords);
    EXPECT_EQ(perWriter.size(), static_cast<std::size_t>(kProcesses * kThreads));
}

TEST(UploadLog, AFileThatCannotBeOpenedIsAnError)
{
    testsupport::TempDir dir;
    EXPECT_THROW(CUploadLog(dir.file("no/such/folder/log.jsonl"), firmware()), std::runtime_error);
}

}  // namespace
