#pragma once

namespace firmware {
struct DataBlock;
}

namespace protocol {

// Where the programmer takes the boot-loader commands from: the document.
class ICommandSource {
public:
    virtual ~ICommandSource() = default;
    // The block stored under a command id, or null when there is none.
    virtual firmware::DataBlock* getCommand(int id) = 0;
};

}  // namespace protocol
