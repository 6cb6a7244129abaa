#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "firmware/CFirmwareFile.h"
#include "firmware/CTextError.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

// The reader on a file this user may not read: POSIX permissions, and a
// child that gives up root (the rest of the reader's tests, in
// FirmwareFileTest.cpp, also run on Windows).
using firmware::CFileOpenError;
using firmware::CFirmwareFile;

namespace {

// As root the check runs in a child that has given up root, since root may
// read any file.
TEST(FirmwareFilePermission, FileWithoutReadPermissionIsAnOpenError)
{
    testsupport::TempDir dir;
    const std::string path = dir.file("locked.mot");
    testsupport::writeFile(path, "S1060123AABB7F\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const auto readLocked = [&path]() -> int {
        try {
            CFirmwareFile(path).readLines();
            return 1;
        } catch (const CFileOpenError& e) {
            return e.detail() == std::strerror(EACCES) ? 0 : 2;
        }
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(readLocked(), 0);
        return;
    }
    // A folder on the way that nobody may not enter would refuse the file
    // with the same error, whatever the file's own mode.
    const std::string unreachable = testsupport::unreachableAsNobody({dir.path()});
    if (!unreachable.empty()) {
        GTEST_SKIP() << "nobody cannot reach " << unreachable
                     << ": the temporary folder lies behind a private folder";
    }
    const testsupport::NobodyRun run =
        testsupport::runAsNobody([&] { return std::to_string(readLocked()); });
    ASSERT_NE(run.exitStatus, -1);
    if (!run.gaveUpRoot) {
        GTEST_SKIP() << "cannot give up root here";
    }
    EXPECT_EQ(run.text, "0") << "1: file was read, 2: other error than permission denied";
}

}  // namespace
