// The least a program can do for a scripted sigcalc run: read all of standard input, then
// write the bytes of the file named on the command line to standard output.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

void DrainInput()
{
    static char chunk[65536];
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, chunk, sizeof chunk);
        if (count == 0 || (count < 0 && errno != EINTR)) {
            return;
        }
    }
}

bool WriteAll(const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = write(STDOUT_FILENO, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (file < 0 || fstat(file, &status) != 0) {
        return 1;
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    void* mapped = length == 0 ? nullptr : mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
    if (mapped == MAP_FAILED) {
        return 1;
    }
    DrainInput();
    return WriteAll(static_cast<const char*>(mapped), length) ? 0 : 1;
}
