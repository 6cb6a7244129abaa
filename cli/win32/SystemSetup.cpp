#include "cli/SystemSetup.h"

#include <windows.h>

#include "platform/win32/TimerResolution.h"

namespace cli {

struct CSystemSetup::State {
    platform::win32::CTimerResolution timer;
    UINT outputCodePage = GetConsoleOutputCP();
};

CSystemSetup::CSystemSetup() : m_state(std::make_unique<State>())
{
    // The texts are UTF-8 (the ellipsis of a cut header, file names).
    SetConsoleOutputCP(CP_UTF8);
}

CSystemSetup::~CSystemSetup()
{
    if (m_state->outputCodePage != 0) {
        SetConsoleOutputCP(m_state->outputCodePage);
    }
}

}  // namespace cli
