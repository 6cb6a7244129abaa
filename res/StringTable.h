#pragma once

#include <string_view>

// The string table: the tool's messages (whose numbers double as error ids),
// the command prompts (status text, newline, tooltip) and the titles.
namespace res {

enum StringId : int {
    IDS_ERROR_CAPTION = 102,         // caption of the upload error box
    IDS_CANNOT_CONNECT = 103,
    IDS_CANNOT_GET_PORT_STATE = 104,
    IDS_INVALID_POINTER = 105,
    IDS_CANNOT_CREATE_PAGE_BUFFER = 106,
    IDS_CANNOT_SEIZE_RESOURCES = 107,
    IDS_CANNOT_OPEN_PORT = 108,
    IDS_ALREADY_RUNNING = 109,
    IDS_CANNOT_SET_PORT_TIMEOUT = 110,
    IDS_TIMEOUT = 111,
    IDS_WRITE_INCONSISTENT = 112,
    IDS_NO_PAGES = 113,
    IDS_PROMPT_UPLOAD = 32771,
    IDS_APP_TITLE = 57344,
    IDS_IDLE_MESSAGE = 57345,
    IDS_HELP_MODE_MESSAGE = 57346,
    IDS_PROMPT_FILE_OPEN = 57601,
    IDS_PROMPT_APP_ABOUT = 57664,
    IDS_PROMPT_APP_EXIT = 57665,
    IDS_PROMPT_HELP_INDEX = 57666,
    IDS_PROMPT_HELP_FINDER = 57667,
    IDS_PROMPT_HELP_USING = 57668,
    IDS_PROMPT_CONTEXT_HELP = 57669,
    IDS_PROMPT_HELP = 57670,
};

// The text stored under an id, or an empty view for an id the table lacks.
std::string_view loadString(int id);

// The tooltip half of a command prompt (after the newline), or empty.
std::string_view tooltipOf(int id);

}  // namespace res
