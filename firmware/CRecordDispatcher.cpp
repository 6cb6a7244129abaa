#include "firmware/CRecordDispatcher.h"

#include "firmware/CS2Handler.h"
#include "firmware/CSXHandler.h"
#include "firmware/HexDigits.h"
#include "firmware/IDecodeObserver.h"

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only for the observer: the decoding itself ignores byte count and checksum.
void checkRecord(const CRecordLine& line, IDecodeObserver& observer)
{
    const std::string_view text = line.text();
    if (line.m_type < 0) {
        if (text[1] >= '3' && text[1] <= '8') {
            observer.onDiagnostic({CDiagnostic::IgnoredType, line.m_lineNumber, text[1] - '0', 0});
        }
        return;
    }
    const std::string_view body = text.substr(2);  // count, address, data, checksum
    bool wellFormed = body.size() % 2 == 0;
    unsigned sum = 0;
    for (std::size_t i = 0; wellFormed && i + 1 < body.size(); i += 2) {
        wellFormed = isHexDigit(body[i]) && isHexDigit(body[i + 1]);
        sum += hex::pairValue(body[i], body[i + 1]);
    }
    if (!wellFormed) {
        observer.onDiagnostic({CDiagnostic::BadChecksum, line.m_lineNumber, -1, -1});
        return;
    }
    const unsigned stored = hex::pairValue(body[body.size() - 2], body[body.size() - 1]);
    const unsigned computed = ~(sum - stored) & 0xFF;
    if (stored != computed) {
        observer.onDiagnostic({CDiagnostic::BadChecksum, line.m_lineNumber,
                               static_cast<std::int32_t>(stored),
                               static_cast<std::int32_t>(computed)});
    }
}

}  // namespace

CRecordDispatcher::CRecordDispatcher(std::unique_ptr<CLineList> lines, IDecodeObserver* observer)
    : m_lines(lines ? std::move(lines) : std::make_unique<CLineList>())
{
    for (int type = 0; type < kTypes; ++type) {
        if (type == 2) {
            m_handlers[type] = std::make_unique<CS2Handler>();
        } else {
            m_handlers[type] = std::make_unique<CSXHandler>(type);
        }
        m_handlers[type]->setObserver(observer);
    }
    for (const CRecordLine& line : *m_lines) {
        if (observer) {
            if (!line.isRecord()) {
                const bool marked = !line.text().empty() && (line.text()[0] == 'S' || line.text()[0] == 's');
                observer->onDiagnostic({CDiagnostic::NotRecord, line.m_lineNumber, marked ? 1 : 0, 0});
                continue;
            }
            checkRecord(line, *observer);
        }
        if (line.m_type >= 0) {
            m_handlers[line.m_type]->handleRecord(line);
        }
    }
    for (auto& handler : m_handlers) {
        handler->finishFile();
    }
}

CRecordDispatcher::~CRecordDispatcher() = default;

const DataBlock* CRecordDispatcher::getBlock(int type, int index) const
{
    if (type < 0 || type >= kTypes || index < 0) {
        return nullptr;
    }
    const auto& blocks = m_handlers[type]->getBlocks();
    if (static_cast<std::size_t>(index) >= blocks.size()) {
        return nullptr;
    }
    return blocks[index].get();
}

int CRecordDispatcher::blockCount(int type) const
{
    if (type < 0 || type >= kTypes) {
        return 0;
    }
    return static_cast<int>(m_handlers[type]->getBlocks().size());
}
