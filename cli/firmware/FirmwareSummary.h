#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "firmware/CRecordDispatcher.h"
#include "firmware/IDecodeObserver.h"

namespace cli {

// A firmware file read the way the document reads it, with what the
// decoding dropped on the way.
struct FirmwareSummary {
    static constexpr std::size_t kKeptDiagnostics = 1000;

    std::string path;
    bool enciphered = false;
    std::int32_t length = 0;
    std::string error;        // the text the document would show; empty when read
    std::string errorDetail;  // why, when the system knows (errno text)
    std::string
        bytes;  // readFirmwareToSend: the file as read (checked, hashed and sent), if it has pages
    std::unique_ptr<firmware::CRecordDispatcher> image;
    std::int64_t s2Records = 0;
    std::vector<firmware::CDiagnostic> diagnostics;  // the first kKeptDiagnostics
    std::int64_t diagnosticCount = 0;

    bool ok() const { return error.empty(); }
};

FirmwareSummary readFirmware(const std::string& path);
// The same, keeping the file's bytes as read (`bytes`) for an upload.
FirmwareSummary readFirmwareToSend(const std::string& path);

// The head that info and image JSON share: file, enciphered, length, error.
nlohmann::ordered_json fileJsonOf(const FirmwareSummary& summary);

// "path: text (detail)" for standard error.
std::string errorLine(const FirmwareSummary& summary);

// One diagnostic as a sentence without its line number.
std::string describe(const firmware::CDiagnostic& diagnostic);
const char* kindName(firmware::CDiagnostic::Kind kind);

// Page number of a block, from its two address bytes (low byte first).
int pageNumberOf(const firmware::DataBlock& block);

}  // namespace cli
