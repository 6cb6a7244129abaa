#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CTarnelDoc.h"
#include "firmware/CRecordDispatcher.h"
#include "platform/Utf8Path.h"
#include "tests/support/FirmwareText.h"
#include "tests/support/MessageBoxes.h"

using app::CTarnelDoc;

namespace {

class TarnelDoc : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir.file(name);
        testsupport::writeFile(path, content);
        return path;
    }

    void expectCommands()
    {
        const int lengths[] = {2, 2, 2, 2, 2, 12, 1, 1, 16, 2, 1, 1, 1, 1, 1};
        for (int id = 1; id <= 15; ++id) {
            ASSERT_NE(m_doc.getCommand(id), nullptr) << id;
            EXPECT_EQ(m_doc.getCommand(id)->length, lengths[id - 1]) << id;
        }
        EXPECT_EQ(m_doc.getCommand(0), nullptr);
        EXPECT_EQ(m_doc.getCommand(16), nullptr);
    }

    testsupport::TempDir m_dir;
    testsupport::CBoxRecorder m_shown;
    CTarnelDoc m_doc{m_shown.reporter()};
};

const std::string kFirmware = testsupport::writeS2Records(
    {{0x010000, std::vector<std::uint8_t>(300, 0x42)}}, {32, "hdr", "\r\n"});

TEST_F(TarnelDoc, OpensPlainAndEncipheredFilesToTheSameImage)
{
    for (const auto& [name, content] :
         {std::pair{"fw.mot", kFirmware}, {"fw.moc", firmware::encipherText(kFirmware)}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(m_doc.OnOpenDocument(write(name, content)));
        EXPECT_TRUE(m_shown.m_boxes.empty());
        ASSERT_NE(m_doc.m_image, nullptr);
        EXPECT_EQ(m_doc.m_fileLength, static_cast<int>(kFirmware.size()));
        ASSERT_NE(m_doc.m_image->getBlock(2, 1), nullptr);
        EXPECT_EQ(m_doc.m_image->getBlock(2, 1)->data[43], 0x42);
        EXPECT_EQ(m_doc.m_image->getBlock(2, 1)->data[44], 0xFF);
        EXPECT_EQ(m_doc.m_image->getBlock(2, 2), nullptr);
        expectCommands();
    }
}

// Every text error is shown once under "Tarnel Error"; the document keeps no
// image but has its commands.
TEST_F(TarnelDoc, TextErrorsAreShownAndLeaveNoImage)
{
    ASSERT_TRUE(std::filesystem::create_directory(platform::pathFromUtf8(m_dir.file("dir.mot"))));
    const std::pair<std::string, const char*> cases[] = {
        {write("fw.txt", kFirmware), "Invalid file name"},
        {write("bad.moc", "S1 0123\r\n"), "vegenère:codeDecode: could not find column"},
        {m_dir.file("missing.mot"), "Could not open file."},
        {m_dir.file("dir.mot"), "Could not open file."},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path);
        m_doc.OnOpenDocument(write("good.mot", kFirmware));
        ASSERT_NE(m_doc.m_image, nullptr);
        m_shown.m_boxes.clear();
        EXPECT_TRUE(m_doc.OnOpenDocument(path));
        ASSERT_EQ(m_shown.m_boxes.size(), 1u);
        EXPECT_EQ(m_shown.m_boxes[0].text, text);
        EXPECT_EQ(m_shown.m_boxes[0].caption, "Tarnel Error");
        EXPECT_EQ(m_shown.m_boxes[0].style, platform::kErrorBox);
        EXPECT_EQ(m_shown.m_boxes[0].detail, "");
        EXPECT_EQ(m_doc.m_image, nullptr);
        expectCommands();
    }
}

// A file in a folder whose name is not ASCII is opened by its UTF-8 path.
TEST_F(TarnelDoc, OpensAFileInAFolderWithAccents)
{
    ASSERT_TRUE(std::filesystem::create_directory(platform::pathFromUtf8(m_dir.file("Prüfstand"))));
    EXPECT_TRUE(m_doc.OnOpenDocument(write("Prüfstand/Gerät-Ω.mot", kFirmware)));
    EXPECT_TRUE(m_shown.m_boxes.empty()) << m_shown.m_boxes[0].text;
    ASSERT_NE(m_doc.m_image, nullptr);
    EXPECT_EQ(m_doc.m_fileLength, static_cast<int>(kFirmware.size()));
}

TEST_F(TarnelDoc, LengthOfAFileThatCannotBeOpenedIsZero)
{
    m_doc.OnOpenDocument(write("good.mot", kFirmware));
    m_doc.OnOpenDocument(m_dir.file("missing.mot"));
    EXPECT_EQ(m_doc.m_fileLength, 0);
}

TEST_F(TarnelDoc, GetCommandOfAnUnknownIdLeavesAnEmptyEntryThatClearRemoves)
{
    m_doc.OnOpenDocument(write("good.mot", kFirmware));
    EXPECT_EQ(m_doc.getCommand(20), nullptr);
    EXPECT_EQ(m_doc.m_commands.count(20), 1u);
    m_doc.clear();
    EXPECT_TRUE(m_doc.m_commands.empty());
    EXPECT_EQ(m_doc.m_image, nullptr);
}

TEST_F(TarnelDoc, CanUploadNeedsAPathAPortAndNoRunningUpload)
{
    struct Case {
        const char* path;
        const char* port;
        bool busy;
        bool expected;
    };
    const Case cases[] = {
        {"fw.mot", "COM1", false, true},
        {"fw.mot", "COM", false, false},
        {"fw.mot", "com1", false, false},
        {"fw.mot", "COM1", true, false},
        {"", "COM1", false, false},
        {"fw.mot", "", false, false},
        {"fw.mot", "/dev/ttyUSB0", false, false},
        {"fw.mot", "COM10", false, true},
        {"fw.mot", "COMX", false, true},  // what follows "COM" is not checked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.port << " " << c.busy);
        CTarnelDoc doc(testsupport::failingBoxes());
        doc.SetPathName(c.path);
        doc.setPort(c.port);
        doc.setBusy(c.busy);
        EXPECT_EQ(doc.canUpload(), c.expected);
    }
}

}  // namespace
