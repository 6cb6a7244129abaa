#pragma once

#include <string_view>

#include "protocol/Messages.h"
#include "res/ResourceIds.h"

// The string table: the tool's messages (whose numbers double as error ids,
// taken from the protocol's vocabulary), the command prompts (status text,
// newline, tooltip, under the number of its command) and the titles.
namespace res {

enum StringId : int {
    IDS_ERROR_CAPTION = protocol::messages::IDS_ERROR_CAPTION,
    IDS_CANNOT_CONNECT = protocol::messages::IDS_CANNOT_CONNECT,
    IDS_CANNOT_GET_PORT_STATE = protocol::messages::IDS_CANNOT_GET_PORT_STATE,
    IDS_INVALID_POINTER = protocol::messages::IDS_INVALID_POINTER,
    IDS_CANNOT_CREATE_PAGE_BUFFER = protocol::messages::IDS_CANNOT_CREATE_PAGE_BUFFER,
    IDS_CANNOT_SEIZE_RESOURCES = protocol::messages::IDS_CANNOT_SEIZE_RESOURCES,
    IDS_CANNOT_OPEN_PORT = protocol::messages::IDS_CANNOT_OPEN_PORT,
    IDS_ALREADY_RUNNING = protocol::messages::IDS_ALREADY_RUNNING,
    IDS_CANNOT_SET_PORT_TIMEOUT = protocol::messages::IDS_CANNOT_SET_PORT_TIMEOUT,
    IDS_TIMEOUT = protocol::messages::IDS_TIMEOUT,
    IDS_WRITE_INCONSISTENT = protocol::messages::IDS_WRITE_INCONSISTENT,
    IDS_NO_PAGES = protocol::messages::IDS_NO_PAGES,
    IDS_HELD_UP = protocol::messages::IDS_HELD_UP,
    IDS_PROMPT_UPLOAD = ID_UPLOAD,
    IDS_APP_TITLE = 57344,
    IDS_IDLE_MESSAGE = 57345,
    IDS_HELP_MODE_MESSAGE = 57346,
    IDS_PROMPT_FILE_OPEN = ID_FILE_OPEN,
    IDS_PROMPT_APP_ABOUT = ID_APP_ABOUT,
    IDS_PROMPT_APP_EXIT = ID_APP_EXIT,
    IDS_PROMPT_HELP_INDEX = 57666,
    IDS_PROMPT_HELP_FINDER = ID_HELP_FINDER,
    IDS_PROMPT_HELP_USING = 57668,
    IDS_PROMPT_CONTEXT_HELP = ID_CONTEXT_HELP,
    IDS_PROMPT_HELP = ID_HELP,
};

// The text stored under an id, or an empty view for an id the table lacks.
std::string_view loadString(int id);

// The tooltip half of a command prompt (after the newline), or empty.
std::string_view tooltipOf(int id);

}  // namespace res
