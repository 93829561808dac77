// Writing the records is the packer's, apart from what a player reads.
#include <cstdint>
#include <string_view>

#include "movie/packed_settings.hpp"

namespace vorlenta {
namespace {

// The length goes out lowest byte first, whatever the processor's own order: 300 bytes of text
// start with 2C 01 00 00. It has 32 bits, so a text must be shorter than 4 GiB.
void AppendText(std::string_view text, std::vector<std::byte>& out) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(length >> (8 * i)));
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
}

void AppendRecord(PackedRecordKind kind, std::string_view name, std::string_view value,
                  std::vector<std::byte>& out) {
    out.push_back(static_cast<std::byte>(kind));
    AppendText(name, out);
    AppendText(value, out);
}

}  // namespace

std::vector<std::byte> EncodePackedSettings(const PackedSettings& settings) {
    std::vector<std::byte> out;
    // No record is written for an empty name, since the decoder refuses one.
    if (!settings.movieName.empty())
        AppendRecord(PackedRecordKind::Movie, settings.movieName, {}, out);
    // The record is still whole, with two zero lengths after its kind: nine bytes in all.
    if (settings.filesBeside) AppendRecord(PackedRecordKind::FilesBeside, {}, {}, out);
    for (const auto& [name, value] : settings.engine.parameters) {
        AppendRecord(PackedRecordKind::Parameter, name, value, out);
    }
    for (const auto& [name, value] : settings.engine.player) {
        AppendRecord(PackedRecordKind::Engine, name, value, out);
    }
    return out;
}

}  // namespace vorlenta
