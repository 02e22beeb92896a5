#pragma once
// The platform's INI file class (TIniFile) over our private profile services: string values by
// section and key, each call one complete operation on the file named at construction.

#include <string>
#include <string_view>

namespace vcl {

class TIniFile {
public:
    // The file that the name leads to, as ProfileLocation.h places it.
    explicit TIniFile(std::string fileName);

    // The name exactly as given.
    const std::string& FileName() const { return fileName_; }

    // The key's value, at most its first 255 bytes; defaultValue when the file, the section
    // or the key is missing or the file cannot be read.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;

    // Sets the key's value, creating the file, the section and the key as needed; every other
    // byte of the file stays. Raises EIniFileError "Unable to write to <FileName()>" on failure,
    // leaving the file as it was.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::string fileName_;
};

}  // namespace vcl
