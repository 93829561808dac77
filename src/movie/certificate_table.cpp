/*
 * Answers both signature questions for an open file by handing its size and a reader over it to
 * the PE search.
 */
#include "movie/certificate_table.hpp"

#include "movie/input_file.hpp"
#include "movie/pe_signature_reader.hpp"

namespace vorlenta {

using namespace pe_signature;

std::optional<CertificateTable> FindCertificateTable(InputFile& file) {
    return Find(file.Size(), FileReader(file));
}

std::uint64_t EndBeforeSignature(InputFile& file) {
    return EndBefore(file.Size(), FileReader(file));
}

}  // namespace vorlenta
