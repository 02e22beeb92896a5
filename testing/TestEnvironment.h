#pragma once
// The environment a test hands to a program it starts.

#include <string>
#include <vector>

namespace torwick::testing {

// The settings given ("NAME=value"), then every variable of this process that they do not name; a
// bare "NAME" leaves that variable out.
class ChildEnvironment {
public:
    explicit ChildEnvironment(std::vector<std::string> settings);
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

    // For execle and execve: valid while this lives.
    char** Get() { return pointers_.data(); }
    char* const* Get() const { return pointers_.data(); }

private:
    std::vector<std::string> settings_;
    std::vector<char*> pointers_;
};

}  // namespace torwick::testing
