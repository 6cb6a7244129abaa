#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// One thing in a firmware file that changes what an instrument receives.
struct UploadWarning {
    std::int32_t line = 0;  // 1-based line of the file
    std::string text;       // one sentence, without file and line
};

struct UploadWarnings {
    static constexpr std::size_t kKept = 1000;

    std::vector<UploadWarning> first;  // the first kKept, in line order
    std::int64_t count = 0;            // all of them
};

// Reads the bytes of the file at path (as read before; path names it and
// tells its kind) as upload reads them and lists, in line order: record
// checksums that do not match, records with characters that are not hex
// digits, S1 and S3..S8 records that carry data, a line that holds a record
// but is not read as one (indented, text before the mark, another letter as
// the mark), a lone CR that joins two records, bytes of a page that a later
// record overwrites, a page that comes back and is sent twice, bytes dropped
// beyond page 0xFFFF, an enciphered file whose reading stopped early. A name that is
// not a firmware file's gives none (readFirmware says why).
UploadWarnings findUploadWarnings(const std::string& path, std::string_view bytes);

// The check before anything is sent, of the bytes that will be sent: prints
// the warnings on err as
//   tarnel-cli <command>: FILE:LINE: warning: TEXT
// (strict: "error:" and a refusal line). Returns EXIT_DONE to go on, or
// EXIT_FILE_ERROR when strict and anything was found: send nothing.
int checkBeforeUpload(const std::string& path, std::string_view bytes, const std::string& command,
                      bool strict, std::ostream& err);

}  // namespace cli
