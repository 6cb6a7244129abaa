#include "platform/win32/CNamedMutex.h"

namespace platform::win32 {

std::unique_ptr<CNamedMutex> CNamedMutex::create(const std::string& name, Result& result)
{
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = FALSE;
    HANDLE handle = CreateMutexA(&attributes, TRUE, name.c_str());
    const DWORD error = GetLastError();
    if (!handle) {
        result = Result::Failed;
        return nullptr;
    }
    result = error == ERROR_ALREADY_EXISTS ? Result::AlreadyHeld : Result::Acquired;
    return std::unique_ptr<CNamedMutex>(new CNamedMutex(handle));
}

CNamedMutex::~CNamedMutex()
{
    ReleaseMutex(m_handle);
    CloseHandle(m_handle);
}

}  // namespace platform::win32
