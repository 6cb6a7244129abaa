#pragma once

#include <string_view>

namespace protocol {

// The tool's error vocabulary: the ids the programming sequence and the
// upload run raise (and the desktop's own checks report), with their texts.
// The string table serves the same numbers with the same texts.
namespace messages {

enum MessageId : int {
    IDS_ERROR_CAPTION = 102,  // caption of the upload error box
    IDS_CANNOT_CONNECT = 103,
    IDS_CANNOT_GET_PORT_STATE = 104,
    IDS_INVALID_POINTER = 105,
    IDS_CANNOT_CREATE_PAGE_BUFFER = 106,
    IDS_CANNOT_SEIZE_RESOURCES = 107,
    IDS_CANNOT_OPEN_PORT = 108,
    IDS_ALREADY_RUNNING = 109,
    IDS_CANNOT_SET_PORT_TIMEOUT = 110,
    IDS_TIMEOUT = 111,  // shown instead of the raised id after a time-out
    IDS_WRITE_INCONSISTENT = 112,
    IDS_NO_PAGES = 113,
    // A pause of the sequence lasted far beyond its length (the window held
    // the pump, the machine slept): the boot loader may have given up.
    IDS_HELD_UP = 114,
};

inline constexpr int kFirstMessageId = IDS_ERROR_CAPTION;
inline constexpr int kLastMessageId = IDS_HELD_UP;

// The text of a message id, or an empty view for a number that is none.
std::string_view messageText(int id);

}  // namespace messages

}  // namespace protocol
