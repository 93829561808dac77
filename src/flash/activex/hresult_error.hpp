#pragma once

#include <windows.h>

#include <string>

#include "movie/failure.hpp"

namespace vorlenta {

// A failing COM result, with the operation that produced it in the message so that a user can
// report something meaningful.
class HResultError : public Failure {
public:
    HResultError(const std::string& operation, HRESULT result);
};

inline void ThrowIfFailed(HRESULT result, const std::string& operation) {
    if (FAILED(result)) throw HResultError(operation, result);
}

}  // namespace vorlenta
