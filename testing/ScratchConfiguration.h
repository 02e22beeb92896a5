#pragma once
// A test's own folder, and its own configuration folder: torwick.ini and its neighbours go where
// the test looks, never into the user's, and nothing of a test is left for the next.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace torwick::testing {

// A fresh folder below `parent` (the temporary one unless told), which goes with everything in it.
class ScratchFolder {
public:
    // throws std::system_error when no folder can be made
    explicit ScratchFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

private:
    std::filesystem::path root_;
};

// A fresh folder below the temporary one, whose "config" folder is $XDG_CONFIG_HOME while this
// lives. Other variables set through it come back with that one, as they were, and the folder
// goes with everything in it.
class ScratchConfiguration {
public:
    ScratchConfiguration();  // throws std::system_error when no folder can be made
    ~ScratchConfiguration();
    ScratchConfiguration(const ScratchConfiguration&) = delete;
    ScratchConfiguration& operator=(const ScratchConfiguration&) = delete;

    const std::filesystem::path& Root() const { return folder_.Root(); }
    std::filesystem::path Config() const { return Root() / "config"; }

    // Sets the variable, or unsets it for nothing, until this goes.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    ScratchFolder folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // each name once, as it was
};

}  // namespace torwick::testing
