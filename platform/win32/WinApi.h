#pragma once

// The Win32 headers of the window parts, included through here only. The
// toolkit-neutral tables (platform/MessageBox.h, platform/WindowResources.h,
// res/) speak their own words; platform/win32/WindowValues.h maps them to
// the system's values.
#include <windows.h>
// (commctrl.h and commdlg.h need windows.h first)
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
