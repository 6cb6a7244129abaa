#pragma once

// The Win32 headers of the window parts, included through here only. The
// toolkit-neutral tables (platform/MessageBox.h, platform/WindowResources.h,
// res/) name some of their values as the window system does (MB_OK, IDOK,
// VK_F1, ...), with the same numbers; the system's macros of those names
// would rewrite the tables' declarations, so they are dropped here and the
// window code uses the tables' constants.
#include <windows.h>
// (commctrl.h and commdlg.h need windows.h first)
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#undef DS_MODALFRAME
#undef IDCANCEL
#undef IDOK
#undef MB_ICONHAND
#undef MB_OK
#undef MB_OKCANCEL
#undef MOD_SHIFT
#undef VK_F1
