#pragma once
// For tests: another process that holds an exclusive lock on a file, as a second
// designer or `flock` in a shell does, until released or destroyed.

#include <chrono>
#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vcl::testing {

class LockHolder {
public:
    // Waits up to `deadline` for the lock to be taken; the child lets go after that long at
    // the latest, should the test be gone.
    LockHolder(const std::filesystem::path& path, std::chrono::milliseconds deadline)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        const int waitMs = static_cast<int>(deadline.count());
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            (void)!::write(ready[1], "L", 1);
            pollfd released{release[0], POLLIN, 0};
            ::poll(&released, 1, waitMs);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        pollfd locked{ready[0], POLLIN, 0};
        char got = 0;
        held_ = ::poll(&locked, 1, waitMs) == 1 && ::read(ready[0], &got, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return held_; }
    void Release()
    {
        if (child_ <= 0) return;
        ::close(release_);
        // A child that holds the lock ends as soon as the pipe closes; one that never took it
        // may wait in flock for ever, and is ended.
        if (!held_) ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool held_ = false;
};

}  // namespace vcl::testing
