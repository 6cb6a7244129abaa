// The resource tables and the pictures, without a window system.
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/wx/CommandIds.h"
#include "res/Resources.h"
#include "res/StringTable.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

namespace {

TEST(CommandIdsTest, LargeIdsMapBelowTheToolkitLimitAndBack)
{
    using platform::gui::fromToolkitId;
    using platform::gui::toToolkitId;
    std::set<int> seen;
    for (int id : {res::ID_UPLOAD, res::ID_FILE_OPEN, res::ID_APP_ABOUT, res::ID_APP_EXIT,
                   res::ID_HELP_FINDER, res::ID_CONTEXT_HELP, res::ID_HELP, res::ID_DEFAULT_HELP,
                   res::AFX_IDW_TOOLBAR}) {
        const int mapped = toToolkitId(id);
        EXPECT_LE(mapped, 0x7FFF) << id;
        EXPECT_GT(mapped, 0) << id;
        EXPECT_EQ(toToolkitId(id), mapped) << "not stable: " << id;
        EXPECT_EQ(fromToolkitId(mapped), id);
        EXPECT_TRUE(seen.insert(mapped).second) << "two commands share " << mapped;
    }
    // Control ids fit already and pass unchanged, both ways.
    for (int id : {res::IDC_FILE_NAME, res::IDC_PORT, res::IDC_OK}) {
        EXPECT_EQ(toToolkitId(id), id);
        EXPECT_EQ(fromToolkitId(id), id);
        EXPECT_FALSE(seen.count(id));
    }
}

// Each command reachable from several places reaches the same id.
TEST(ResourcesTest, MenuAcceleratorsAndToolbarAgreeOnTheCommands)
{
    auto menuCommand = [](std::string_view label) {
        for (const auto& popup : res::mainMenu()) {
            for (const auto& item : popup.items) {
                if (item.label.substr(0, item.label.find('\t')) == label) {
                    return item.command;
                }
            }
        }
        return 0;
    };
    auto accelerator = [](res::Key key, res::Modifier modifiers) {
        for (const auto& a : res::accelerators()) {
            if (a.key == key && a.modifiers == modifiers) {
                return a.command;
            }
        }
        return 0;
    };
    std::vector<int> buttons;
    for (const auto& b : res::toolbar()) {
        if (b.command != 0) {
            buttons.push_back(b.command);
        }
    }
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(menuCommand("&Upload"), res::ID_UPLOAD);
    EXPECT_EQ(accelerator(res::Key{'U'}, res::Modifier::Ctrl), res::ID_UPLOAD);
    EXPECT_EQ(buttons[1], res::ID_UPLOAD);
    EXPECT_EQ(menuCommand("&Open..."), res::ID_FILE_OPEN);
    EXPECT_EQ(accelerator(res::Key{'O'}, res::Modifier::Ctrl), res::ID_FILE_OPEN);
    EXPECT_EQ(buttons[0], res::ID_FILE_OPEN);
    EXPECT_EQ(accelerator(res::Key::F1, res::Modifier::Shift), res::ID_CONTEXT_HELP);
    EXPECT_EQ(buttons[3], res::ID_CONTEXT_HELP);
    EXPECT_EQ(res::accelerators().back().command, res::ID_HELP);
    EXPECT_EQ(res::accelerators().back().key, res::Key::F1);
    EXPECT_EQ(res::tooltipOf(buttons[1]), "Upload");
    // Every command on the menu and toolbar has its prompt string.
    for (int command : buttons) {
        EXPECT_FALSE(res::loadString(command).empty()) << command;
    }
}

TEST(ResourcesTest, FormHidesTheRunsControlsAndStacksTheAnimations)
{
    const auto& form = res::uploadForm();
    EXPECT_EQ(form.width, 185);
    EXPECT_EQ(form.height, 129);
    for (const auto& c : form.controls) {
        const bool runControl = c.id == res::IDC_DONE_TEXT || c.id == res::IDC_CONNECT_ANIMATION ||
                                c.id == res::IDC_DISCONNECT_ANIMATION;
        EXPECT_EQ((c.style & res::STYLE_VISIBLE) == 0, runControl) << c.id;
        EXPECT_LE(c.x + c.width, form.width) << c.id;
        EXPECT_LE(c.y + c.height, form.height) << c.id;
    }
    const auto* connect = res::findControl(form, res::IDC_CONNECT_ANIMATION);
    const auto* disconnect = res::findControl(form, res::IDC_DISCONNECT_ANIMATION);
    ASSERT_TRUE(connect && disconnect);
    EXPECT_EQ(std::tie(connect->x, connect->y, connect->width, connect->height),
              std::tie(disconnect->x, disconnect->y, disconnect->width, disconnect->height));
    EXPECT_EQ(res::findControl(form, res::IDC_DONE_TEXT)->text, "Done - disconnect instrument.");
    EXPECT_EQ(res::findControl(form, 4242), nullptr);
}

TEST(ResourcesTest, DocumentStringAndVersionRecord)
{
    EXPECT_EQ(res::documentStringField(res::DOC_WINDOW_TITLE), "Tarnel");
    EXPECT_EQ(res::documentStringField(res::DOC_NAME), "");
    EXPECT_EQ(res::documentStringField(res::DOC_FILTER_EXT), "");
    EXPECT_EQ(res::documentStringField(res::DOC_REG_FILE_TYPE_ID), "Tarnel.Document");
    EXPECT_EQ(res::documentStringField(res::DOC_REG_FILE_TYPE_NAME), "Tarnel Document");
    const auto& version = res::versionRecord();
    EXPECT_EQ(version.fileVersion, (std::array<int, 4>{1, 0, 0, 1}));
    EXPECT_EQ(res::versionString("FileVersion"), "1, 0, 0, 1");
    EXPECT_EQ(res::versionString("OriginalFilename"), "tarnel.exe");
    EXPECT_EQ(res::versionString("NoSuchKey"), "");
    EXPECT_EQ(res::aboutBox().caption, "Info über Tarnel");
}

// Width, height, colours of an XPM image as its first string says.
struct XpmHeader {
    int width = 0, height = 0, colours = 0;
};

XpmHeader headerOf(const char* const* xpm)
{
    XpmHeader h;
    std::istringstream(xpm[0]) >> h.width >> h.height >> h.colours;
    return h;
}

TEST(PicturesTest, SizesAndColourDepths)
{
    struct Case {
        const char* name;
        const char* const* picture;
        int width, height, maxColours;
    };
    const Case cases[] = {
        {"toolbar", res::toolbarPicture(), 64, 16, 16},
        {"icon32", res::iconPicture32(), 32, 32, 16},
        {"icon16", res::iconPicture16(), 16, 16, 16},
        {"banner", res::bannerPicture(), 250, 31, 1 << 24},
    };
    for (const auto& c : cases) {
        const XpmHeader h = headerOf(c.picture);
        EXPECT_EQ(h.width, c.width) << c.name;
        EXPECT_EQ(h.height, c.height) << c.name;
        EXPECT_LE(h.colours, c.maxColours) << c.name;
        EXPECT_GT(h.colours, 1) << c.name << " is blank";
    }
}

// The window layer finds a picture control's picture through its template:
// the About box's icon and the form's banner.
TEST(PicturesTest, TemplatesFindThePicturesTheirControlsName)
{
    struct Case {
        const res::DialogTemplate& dialog;
        res::ControlKind kind;
        const char* const* picture;
    };
    const Case cases[] = {
        {res::aboutBox(), res::ControlKind::Icon, res::iconPicture32()},
        {res::uploadForm(), res::ControlKind::Picture, res::bannerPicture()},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.dialog.pictures, nullptr) << c.dialog.id;
        int shown = 0;
        for (const auto& control : c.dialog.controls) {
            if (control.kind == c.kind) {
                EXPECT_EQ(c.dialog.pictures(control.imageId), c.picture) << c.dialog.id;
                ++shown;
            }
        }
        EXPECT_EQ(shown, 1) << c.dialog.id;
        EXPECT_EQ(c.dialog.pictures(res::IDD_ABOUTBOX), nullptr);
    }
}

// The checked-in pictures are what the generator draws now.
TEST(PicturesTest, CheckedInPicturesMatchTheGenerator)
{
    testsupport::TempDir dir;
    const testsupport::ProgramRun drawing =
        testsupport::runProgram({TARNEL_MAKE_PICTURES, dir.path()});
    ASSERT_EQ(drawing.exitCode, 0) << drawing.err;
    for (const char* name : {"toolbar.xpm", "icon32.xpm", "icon16.xpm", "banner.xpm", "toolbar.bmp",
                             "banner.bmp", "tarnel.ico"}) {
        const std::string drawn = testsupport::readFile(dir.file(name));
        ASSERT_FALSE(drawn.empty()) << name;
        EXPECT_EQ(drawn,
                  testsupport::readFile(std::string(TARNEL_SOURCE_DIR) + "/res/pictures/" + name))
            << name << " is out of date: build the `pictures` target";
    }
}

}  // namespace
