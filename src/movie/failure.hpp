#pragma once

#include <exception>
#include <string>
#include <utility>

namespace vorlenta {

// A failure whose message tells the user what went wrong and what to do. The standard library's
// runtime_error keeps its message in a reference-counted string of the library's old ABI, whose
// code (some 70 KiB) the Windows stubs would then carry; this keeps it in an ordinary string.
class Failure : public std::exception {
public:
    explicit Failure(std::string message) : message_(std::move(message)) {}

    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace vorlenta
