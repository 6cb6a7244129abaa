#include "platform/win32/ScreenDpi.h"

namespace platform::win32 {

int screenDpi()
{
    HDC screen = GetDC(nullptr);
    if (!screen) {
        return USER_DEFAULT_SCREEN_DPI;
    }
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : USER_DEFAULT_SCREEN_DPI;
}

int scaledToScreen(int pixels)
{
    return MulDiv(pixels, screenDpi(), USER_DEFAULT_SCREEN_DPI);
}

HBITMAP scaledBitmap(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || screenDpi() == USER_DEFAULT_SCREEN_DPI ||
        !GetObjectW(bitmap, sizeof info, &info)) {
        return bitmap;
    }
    HANDLE copy = CopyImage(bitmap, IMAGE_BITMAP, scaledToScreen(info.bmWidth),
                            scaledToScreen(info.bmHeight), 0);
    return copy ? static_cast<HBITMAP>(copy) : bitmap;
}

}  // namespace platform::win32
