#include "transport/CIoController.h"

#include "transport/PortNames.h"

namespace transport {

CIoController::CIoController(std::unique_ptr<platform::ISerialPort> port)
    : m_handle(port ? std::move(port) : platform::makeSystemSerialPort())
{
}

CIoController::~CIoController()
{
    CIoController::close();
}

int CIoController::open(const std::string& name)
{
    m_nameError.clear();
    const std::string path = transport::resolvePortName(name, &m_nameError);
    m_triedName = path.empty() ? name : path;
    if (path.empty()) {
        return 0;
    }
    if (!m_handle->open(path)) {
        return 0;
    }
    m_portName = name;
    return 1;
}

int CIoController::close()
{
    if (!isOpen()) {
        return 1;
    }
    if (!m_handle->close()) {
        return 0;
    }
    m_portName.clear();
    return 1;
}

int CIoController::isOpen() const
{
    return m_handle->isOpen() ? 1 : 0;
}

std::string CIoController::lastError() const
{
    return m_nameError.empty() ? m_handle->lastError() : m_nameError;
}

}  // namespace transport
