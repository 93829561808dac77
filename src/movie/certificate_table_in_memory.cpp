/*
 * Runs the signature search over a program held in memory, through a reader that copies the
 * requested bytes out of the span.
 */
#include <algorithm>

#include "movie/certificate_table.hpp"
#include "movie/pe_signature_reader.hpp"

namespace vorlenta {
namespace {

using namespace pe_signature;

// The reader keeps a view, so the bytes must outlive it. The requested range must lie inside the
// file, since subspan does not check it.
auto MemoryReader(std::span<const std::byte> file) {
    return [file](std::uint64_t offset, std::span<std::byte> buffer) {
        const auto from = file.subspan(static_cast<std::size_t>(offset), buffer.size());
        std::copy(from.begin(), from.end(), buffer.begin());
    };
}

}  // namespace

std::optional<CertificateTable> FindCertificateTable(std::span<const std::byte> file) {
    return Find(file.size(), MemoryReader(file));
}

std::uint64_t EndBeforeSignature(std::span<const std::byte> file) {
    return EndBefore(file.size(), MemoryReader(file));
}

}  // namespace vorlenta
