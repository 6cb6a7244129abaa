// The checked-in pictures drawn by tools/make-pictures.
#include "res/Resources.h"

namespace {
#include "res/pictures/banner.xpm"
#include "res/pictures/icon16.xpm"
#include "res/pictures/icon32.xpm"
#include "res/pictures/toolbar.xpm"
}  // namespace

namespace res {

const char* const* toolbarPicture()
{
    return toolbar_xpm;
}
const char* const* iconPicture32()
{
    return icon32_xpm;
}
const char* const* iconPicture16()
{
    return icon16_xpm;
}
const char* const* bannerPicture()
{
    return banner_xpm;
}
const char* const* picture(int imageId)
{
    switch (imageId) {
        case IDB_BANNER:
            return bannerPicture();
        case IDR_MAINFRAME:
            return iconPicture32();
        default:
            return nullptr;
    }
}

}  // namespace res
