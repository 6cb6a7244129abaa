// Throughput of the decoding stages on an in-memory image of 1 MiB written as
// S2 records of 32 bytes (CR LF): cutting and parsing, the image, deciphering.
#include <cstring>
#include <random>

#include <benchmark/benchmark.h>

#include "firmware/CFirmwareFile.h"
#include "firmware/CRecordDispatcher.h"
#include "firmware/CVigenere.h"
#include "tests/support/FirmwareText.h"

using firmware::CFirmwareFile;
using firmware::CRecordDispatcher;
using firmware::CVigenere;

namespace {

const std::string& firmwareText()
{
    static const std::string text = [] {
        testsupport::Segment segment{0, std::vector<std::uint8_t>(1 << 20)};
        std::mt19937 random(1);
        for (auto& b : segment.bytes) {
            b = static_cast<std::uint8_t>(random());
        }
        return testsupport::writeS2Records({segment}, {32, "bench", "\r\n"});
    }();
    return text;
}

void BM_ReadAndBuildImage(benchmark::State& state, const char* name, bool enciphered)
{
    testsupport::TempDir dir;
    const std::string path = dir.file(name);
    testsupport::writeFile(path,
                           enciphered ? firmware::encipherText(firmwareText()) : firmwareText());
    for (auto _ : state) {
        CFirmwareFile file(path);
        file.readLines();
        CRecordDispatcher image(file.releaseLines());
        benchmark::DoNotOptimize(image.getBlock(2, 0));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * firmwareText().size()));
}
BENCHMARK_CAPTURE(BM_ReadAndBuildImage, plain, "fw.mot", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndBuildImage, enciphered, "fw.moc", true)->Unit(benchmark::kMillisecond);

void BM_Decipher(benchmark::State& state)
{
    const std::string stored = firmware::encipherText(firmwareText());
    std::string buffer = stored;
    const CVigenere cipher;
    for (auto _ : state) {
        std::memcpy(buffer.data(), stored.data(), stored.size());
        const auto n = static_cast<std::int32_t>(buffer.size());
        cipher.decode(buffer.data(), n);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored.size()));
}
BENCHMARK(BM_Decipher)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
