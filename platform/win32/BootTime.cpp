#include "platform/BootTime.h"

#include <windows.h>

namespace platform {
namespace {

// QueryInterruptTimePrecise (Windows 10 on) counts the time the machine was
// suspended, as QueryUnbiasedInterruptTime does not. Where the system lacks
// it, GetTickCount64 counts it too, in coarser steps.
using QueryInterruptTime = VOID(WINAPI*)(PULONGLONG);

QueryInterruptTime preciseInterruptTime()
{
    HMODULE module = GetModuleHandleW(L"kernelbase.dll");
    if (!module) {
        return nullptr;
    }
    return reinterpret_cast<QueryInterruptTime>(
        reinterpret_cast<void*>(GetProcAddress(module, "QueryInterruptTimePrecise")));
}

}  // namespace

std::uint64_t bootTimeMs()
{
    static const QueryInterruptTime query = preciseInterruptTime();
    if (query) {
        ULONGLONG hundredNanoseconds = 0;
        query(&hundredNanoseconds);
        return hundredNanoseconds / 10000;
    }
    return GetTickCount64();
}

}  // namespace platform
