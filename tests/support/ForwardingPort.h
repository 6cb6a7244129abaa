#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/ISerialPort.h"

namespace testsupport {

// A serial port that hands every call on to another: the base of a test's
// port that changes or counts a few calls of a real one.
class CForwardingPort : public platform::ISerialPort {
public:
    explicit CForwardingPort(std::unique_ptr<platform::ISerialPort> port) : m_port(std::move(port))
    {
    }

    bool open(const std::string& path) override { return m_port->open(path); }
    bool close() override { return m_port->close(); }
    bool isOpen() const override { return m_port->isOpen(); }
    const std::string& path() const override { return m_port->path(); }
    std::uint32_t baudRate() const override { return m_port->baudRate(); }
    bool raiseDtr() override { return m_port->raiseDtr(); }
    bool setLine(const platform::LineSettings& settings) override
    {
        return m_port->setLine(settings);
    }
    bool getLine(platform::LineSettings& settings) override { return m_port->getLine(settings); }
    int bytesWaiting() override { return m_port->bytesWaiting(); }
    std::uint32_t takeLineErrors() override { return m_port->takeLineErrors(); }
    bool purgeInput() override { return m_port->purgeInput(); }
    std::size_t write(const std::uint8_t* data, std::size_t count, std::uint32_t timeoutMs) override
    {
        return m_port->write(data, count, timeoutMs);
    }
    std::size_t readQueued(std::uint8_t* data, std::size_t count) override
    {
        return m_port->readQueued(data, count);
    }
    Wait wait(int timeoutMs, bool watchPort, bool watchWake) override
    {
        return m_port->wait(timeoutMs, watchPort, watchWake);
    }
    void wakeWaiter() override { m_port->wakeWaiter(); }
    bool clearWake() override { return m_port->clearWake(); }
    std::string lastError() const override { return m_port->lastError(); }
    void noteError(const std::string& text) override { m_port->noteError(text); }

protected:
    platform::ISerialPort& port() { return *m_port; }

private:
    std::unique_ptr<platform::ISerialPort> m_port;
};

}  // namespace testsupport
