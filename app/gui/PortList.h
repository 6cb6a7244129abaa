#pragma once

#include <vector>

// The numbers n of the ports COMn that can be opened, ascending, then -1.
std::vector<int> scanPortNumbers();
