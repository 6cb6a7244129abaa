#include "tests/support/ProcessCounts.h"

#include <dirent.h>

namespace testsupport {
namespace {

int entriesOf(const char* directory, bool lessItsOwnDescriptor)
{
    int count = 0;
    if (DIR* dir = ::opendir(directory)) {
        while (const dirent* entry = ::readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        ::closedir(dir);
    }
    return lessItsOwnDescriptor ? count - 1 : count;
}

}  // namespace

int openDescriptors()
{
    return entriesOf("/proc/self/fd", true);  // the directory stream's own is listed too
}

int threadCount()
{
    return entriesOf("/proc/self/task", false);
}

}  // namespace testsupport
