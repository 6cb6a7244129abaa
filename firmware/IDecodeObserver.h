#pragma once

#include <cstdint>

namespace firmware {

// What the decoding of a file drops or changes without a word. The core
// never prints; a tool that wants to tell the user passes an observer.
struct CDiagnostic {
    enum Kind {
        NotRecord,        // a line that is not a record: value 1 when it starts with S (too short)
        MisplacedRecord,  // a line not read as a record that holds one: value = 1-based column
                          // of its mark (1: another letter in the mark's place), other =
                          // mark << 8 | type character
        IgnoredType,      // S3..S8: value = the type digit
        BadChecksum,      // value = stored checksum, other = computed (-1: not hex)
        SplitRecord,      // S2 data ran past the page end: value = page, other = next page
        BytesDropped,     // S2 data past page 0xFFFF: value = bytes dropped
        Overwritten,      // S2 data over bytes of the open page that a record before gave:
                          // value = bytes, other = page
        ReadingStopped,   // enciphered file: reading stopped here, value = lines left unread,
                          // other = the StopCause
    };
    enum StopCause {
        StopShortLine = 0,  // a line shorter than 6 characters
        StopLoneCr = 1,     // a CR not followed by LF
        StopNul = 2,        // a NUL byte: the deciphered text ends there
    };
    Kind kind;
    std::int32_t line;  // 1-based line in the file
    std::int32_t value = 0;
    std::int32_t other = 0;
};

class IDecodeObserver {
public:
    virtual ~IDecodeObserver() = default;
    virtual void onDiagnostic(const CDiagnostic& diagnostic) = 0;
};

}  // namespace firmware
