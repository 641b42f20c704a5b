// The memory that this test process holds, for tests that a view's memory
// stays bounded however long it is used.

#pragma once

#include <fstream>
#include <string>

// The resident memory of this process, in kilobytes (Linux's /proc); -1 where
// there is none to read.
inline long residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));

    return -1;
}
