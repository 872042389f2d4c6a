#pragma once
// The platform's exception classes: what leaves a handler is shown by the
// application in a message box with the exception's message.
#include "platform/ansistring.h"

#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const AnsiString& message) : std::runtime_error(message) {}
    AnsiString Message() const { return what(); }
};

// A file could not be opened, read, created or written.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list's lines, from any list operation.
class EListError : public Exception {
public:
    explicit EListError(long long index)
        : Exception("Index zoznamu mimo rozsahu (" + std::to_string(index) + ")"), index_(index) {}
    long long Index() const { return index_; }

private:
    long long index_;
};
