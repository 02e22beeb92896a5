#pragma once
// Whole files as tests read them back, and the descriptors a step leaves open.

#include <cstddef>
#include <filesystem>
#include <string>

namespace torwick::testing {

// The bytes of a regular file; "" when there is none, and for anything else (the read of a FIFO
// would wait for a writer).
std::string FileBytes(const std::filesystem::path& path);

// How many descriptors this process holds open, as /proc shows them.
std::size_t OpenDescriptorCount();

}  // namespace torwick::testing
