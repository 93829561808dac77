#include "flash/activex/hresult_error.hpp"

#include <cstdio>

namespace vorlenta {
namespace {

std::string Describe(const std::string& operation, HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    return "The Flash control failed while " + operation + " (HRESULT " + code + ").";
}

}  // namespace

HResultError::HResultError(const std::string& operation, HRESULT result)
    : std::runtime_error(Describe(operation, result)) {}

}  // namespace vorlenta
