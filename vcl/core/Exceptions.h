#pragma once
// The platform's error classes: every failure a handler can meet carries the
// message that the application's standard error report shows.

#include <stdexcept>
#include <string>

namespace vcl {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A file step of the runtime's text-file I/O failed; Code is the platform code.
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string& message) : Exception(message), Code(code) {}
    static EInOutError FromErrno(int errnoValue);
    int Code;
};

// An INI file could not be written.
class EIniFileError : public Exception {
public:
    using Exception::Exception;
};

// A control refused an operation (focus, a list that is full).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vcl
