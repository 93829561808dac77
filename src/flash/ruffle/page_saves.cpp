/*
 * Carries saved entries between the store and the page: HandOverScript writes the store's entries
 * into a script, and Receive applies the changes the page posts back. Keys and values travel
 * percent-encoded in both directions, which leaves quotes and spaces free to serve as delimiters.
 */
#include "flash/ruffle/page_saves.hpp"

#include <exception>
#include <optional>

#include "flash/ruffle/percent_encoding.hpp"

namespace vorlenta {
namespace {

// The space at the end belongs to the set and remove prefixes, so what follows starts at the key;
// the clear message has no operand and has to match whole.
constexpr std::string_view SetMessage = "save-set ";
constexpr std::string_view RemoveMessage = "save-remove ";
constexpr std::string_view ClearMessage = "save-clear";

}  // namespace

// vorlentaSaves.handOver(CAP, ["KEY", "VALUE", ...]), percent-encoded: any bytes are safe in the
// script's strings.
std::string PageSaves::HandOverScript() const {
    std::string script = "vorlentaSaves.handOver(" + std::to_string(store_.Cap()) + ", [";
    bool first = true;
    for (const auto& [key, value] : store_.Entries()) {
        // Keys and values alternate in one flat list: a=1 and b=2 give ["a", "1", "b", "2"].
        script += first ? "\"" : ", \"";
        first = false;
        script += PercentEncoded(key);
        script += "\", \"";
        script += PercentEncoded(value);
        script += '"';
    }
    script += "])";
    return script;
}

bool PageSaves::Receive(std::string_view message) {
    if (message != ClearMessage && !message.starts_with(SetMessage) &&
        !message.starts_with(RemoveMessage)) {
        // False means that the message is not about saves, and nothing was changed.
        return false;
    }
    try {
        Apply(message);
        failing_ = false;
    } catch (const std::exception& error) {
        // Only the first failure of a run is reported; once a change goes through, failing_ is
        // reset and the next failure is reported again.
        if (!failing_ && onWriteFailed_) {
            onWriteFailed_(error.what());
        }
        failing_ = true;
    }
    return true;
}

void PageSaves::Apply(std::string_view change) {
    if (change == ClearMessage) {
        store_.Clear();
        return;
    }
    if (change.starts_with(RemoveMessage)) {
        if (const std::optional<std::string> key =
                PercentDecoded(change.substr(RemoveMessage.size()))) {
            store_.Remove(*key);
        }
        return;
    }
    // Receive has already checked the prefix, so a message that reaches this point is a set. Any
    // other caller would have to make the same check.
    const std::string_view parts = change.substr(SetMessage.size());
    // The first space separates key from value, since a space inside the key arrives escaped:
    // "a%20b 1" sets "a b" to "1".
    const std::size_t space = parts.find(' ');
    if (space == std::string_view::npos) return;
    const std::optional<std::string> key = PercentDecoded(parts.substr(0, space));
    const std::optional<std::string> value = PercentDecoded(parts.substr(space + 1));
    // Both have to decode; if either fails, the store is left as it was and nothing is thrown.
    if (key && value) {
        store_.Set(*key, *value);
    }
}

}  // namespace vorlenta
