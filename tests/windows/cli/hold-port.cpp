// Holds a serial port open the way another Tarnel program does, until its
// standard input ends: the other program of the busy-port test.
//
//   hold-port PORT      prints "holding PORT" once the port is open
#include <iostream>
#include <string>

#include "platform/ISerialPort.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: hold-port PORT\n";
        return 2;
    }
    const auto port = platform::makeSystemSerialPort();
    if (!port->open(argv[1])) {
        std::cerr << "hold-port: " << port->lastError() << '\n';
        return 1;
    }
    std::cout << "holding " << argv[1] << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    port->close();
    return 0;
}
