// Writes the fuzzer's bytes to a firmware file and reads it the way the
// tools do: as plain text (.mot), as enciphered text (.moc), and enciphered
// first so that the enciphered path sees the records the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "firmware/CTextError.h"
#include "firmware/CVigenere.h"
#include "fuzz/FuzzImage.h"

using firmware::CFileOpenError;
using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::CTextError;

namespace {

std::string scratchPath(const char* extension)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tarnel-fuzz-" + std::to_string(::getpid()) +
           extension;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::abort();  // the scratch file is the harness's, not the input's fault
    }
}

void readAs(const std::string& path, const std::string& bytes, bool enciphered)
{
    writeFile(path, bytes);
    CFirmwareFile file(path);
    if (file.isEnciphered() != enciphered) {
        std::abort();
    }
    fuzz::CCountingObserver observer;
    try {
        const std::int32_t length = file.readLines(&observer);
        if (length != static_cast<std::int32_t>(bytes.size())) {
            std::abort();
        }
    } catch (const CFileOpenError&) {
        std::abort();  // the file is there: nothing may fail to open
    } catch (const CTextError&) {
        return;  // a character outside the cipher alphabet: a clean rejection
    }
    CRecordDispatcher image(file.releaseLines(), &observer);
    fuzz::touchImage(image);
}

// The scratch files go when the run ends (a crash keeps them, with its input).
struct CScratchFiles {
    std::string plainPath = scratchPath(".mot");
    std::string cipherPath = scratchPath(".MoC");
    ~CScratchFiles()
    {
        std::remove(plainPath.c_str());
        std::remove(cipherPath.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CScratchFiles scratch;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    readAs(scratch.plainPath, bytes, false);
    readAs(scratch.cipherPath, bytes, true);
    readAs(scratch.cipherPath, firmware::encipherText(bytes), true);
    return 0;
}
