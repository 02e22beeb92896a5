// Runs the fuzz target once over every file of the folders and files named on the
// command line, so that the corpus is replayed without libFuzzer. A fault aborts.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A mistyped path would otherwise replay as an empty input and pass.
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        std::exit(1);
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path named(argv[i]);
        if (!std::filesystem::is_directory(named)) {
            Replay(named);
            ++replayed;
            continue;
        }
        std::size_t inFolder = 0;
        for (const auto& entry : std::filesystem::directory_iterator(named)) {
            if (!entry.is_regular_file()) continue;
            Replay(entry.path());
            ++inFolder;
        }
        if (inFolder == 0) {
            std::fprintf(stderr, "no file in %s\n", named.c_str());
            return 1;
        }
        replayed += inFolder;
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no input to replay\n");
        return 1;
    }
    std::printf("%zu inputs replayed\n", replayed);
    return 0;
}
