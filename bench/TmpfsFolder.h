#pragma once
// Where a benchmark writes its files: tmpfs (/dev/shm) when it can be written, so that a file
// costs the page cache and not a disk; else $TMPDIR when set and not empty, else /tmp.

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

inline std::string TmpfsFolder()
{
    struct stat status {};
    if (::stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    const char* temporary = std::getenv("TMPDIR");
    return temporary && *temporary ? temporary : "/tmp";
}
