#include "app/link_requests.hpp"

#include <optional>

#include "app/link_address.hpp"

namespace vorlenta {

void LinkRequests::Request(const std::string& address) {
    if (asking_ || closed_) {
        return;
    }
    const std::optional<std::string> openable = OpenableLinkAddress(address);
    if (!openable) {
        return;
    }
    // The question waits for its answer in a loop of its own, where the movie goes on and may ask
    // again: those requests find it open.
    struct Asking {
        bool& flag;
        explicit Asking(bool& asking) : flag(asking) { flag = true; }
        ~Asking() { flag = false; }
    };
    bool open = false;
    {
        const Asking asking(asking_);
        open = window_.AskToOpenLink(*openable);
    }
    if (open && !closed_) {
        window_.OpenLink(*openable);
    }
}

}  // namespace vorlenta
