#include "platform/win32/WindowValues.h"

namespace platform::win32 {

// The resource script holds the table's key numbers as they stand.
static_assert(static_cast<int>(Key::F1) == VK_F1);

UINT messageBoxStyle(BoxStyle style)
{
    UINT flags = style.buttons == BoxButtons::OkCancel ? MB_OKCANCEL : MB_OK;
    if (style.icon == BoxIcon::Error) {
        flags |= MB_ICONHAND;
    }
    return flags;
}

Answer answerOf(int result, BoxStyle style)
{
    return result == IDCANCEL && style.buttons == BoxButtons::OkCancel ? Answer::Cancel
                                                                       : Answer::Ok;
}

WORD virtualKey(Key key)
{
    // Letters are their upper-case characters.
    return key == Key::F1 ? WORD{VK_F1} : static_cast<WORD>(key);
}

}  // namespace platform::win32
