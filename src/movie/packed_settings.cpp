/*
 * Turns packed bytes back into settings, one record after another, and gives nullopt at the first
 * record that does not fit, so a caller gets complete settings or none. Each record's name and
 * value are read before its kind is looked at, which leaves the reader at the start of the next
 * record.
 */
#include "movie/packed_settings.hpp"

#include <cstdint>
#include <string_view>

#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

std::optional<std::string> ReadText(LittleEndianReader& reader) {
    const auto length = reader.U32();
    if (!length) return std::nullopt;
    const auto bytes = reader.Bytes(*length);
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace

std::optional<PackedSettings> DecodePackedSettings(std::span<const std::byte> bytes) {
    PackedSettings settings;
    bool movieGiven = false;
    LittleEndianReader reader(bytes);
    while (!reader.Rest().empty()) {
        // The loop condition leaves at least one byte, so the kind can be read without a check.
        const auto kind = static_cast<PackedRecordKind>(*reader.U8());
        auto name = ReadText(reader);
        auto value = name ? ReadText(reader) : std::nullopt;
        if (!value) return std::nullopt;
        switch (kind) {
            case PackedRecordKind::Movie:
                // An empty name is refused because in the settings it stands for having no movie.
                if (movieGiven || name->empty()) return std::nullopt;
                movieGiven = true;
                settings.movieName = std::move(*name);
                break;
            case PackedRecordKind::FilesBeside:
                if (settings.filesBeside) return std::nullopt;
                settings.filesBeside = true;
                break;
            case PackedRecordKind::Parameter:
                settings.engine.parameters.emplace_back(std::move(*name), std::move(*value));
                break;
            case PackedRecordKind::Engine:
                settings.engine.player.emplace_back(std::move(*name), std::move(*value));
                break;
            default:
                return std::nullopt;
        }
    }
    return settings;
}

}  // namespace vorlenta
