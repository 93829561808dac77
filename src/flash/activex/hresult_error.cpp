/*
 * Words a failing COM call as one sentence; the operation must read on after "while", so "being
 * created" gives "failed while being created (HRESULT ...)".
 */
#include "flash/activex/hresult_error.hpp"

#include "movie/failure.hpp"
#include "movie/hex_code.hpp"

namespace vorlenta {
namespace {

std::string Describe(const std::string& operation, HRESULT result) {
    return "The Flash control failed while " + operation + " (HRESULT " +
           HexCode(static_cast<std::uint32_t>(result)) + ").";
}

}  // namespace

HResultError::HResultError(const std::string& operation, HRESULT result)
    : Failure(Describe(operation, result)) {}

}  // namespace vorlenta
