#pragma once

#include <stdexcept>
#include <string>

namespace protocol {

// An error of the boot-loader exchange: the id of a string-table message
// (103, 106, 112, ...) and what the layer below knew about it (errno, port,
// step, page), for tools that can show more than the message.
class CMessageError : public std::runtime_error {
public:
    explicit CMessageError(int id, const std::string& detail = {})
        : std::runtime_error(detail), m_id(id)
    {
    }
    int id() const { return m_id; }

private:
    int m_id;
};

}  // namespace protocol
