/*
 * Forwards each read and write to the profile functions with the stored file name, turning a
 * write's false result into an exception.
 */
#include "IniFile.h"

#include "Exceptions.h"
#include "PrivateProfile.h"

#include <utility>

namespace vcl {
namespace {

constexpr std::string_view WriteFailedMessage = "Unable to write to %s";

std::string WriteFailedFor(std::string_view fileName)
{
    std::string message(WriteFailedMessage);
    // Plain replacement, so a "%" in the file name stays literal; the message must keep its "%s",
    // or replace throws std::out_of_range.
    message.replace(message.find("%s"), 2, fileName);
    return message;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return ReadProfileString(fileName_, section, key, defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    if (!WriteProfileString(fileName_, section, key, value)) throw EIniFileError(WriteFailedFor(fileName_));
}

}  // namespace vcl
