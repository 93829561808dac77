#pragma once

#include <string>

#include "app/main_window.hpp"

namespace vorlenta {

// The links a movie asks to open (getURL, navigateToURL), each only after the user said so: one
// question at a time, and only about an address that can be shown as what would open.
class LinkRequests {
public:
    explicit LinkRequests(MainWindow& window) : window_(window) {}

    // An address OpenableLinkAddress refuses is dropped without a word, as is any address asked
    // for while a question is open or once the window is closing. Open hands it to the system.
    void Request(const std::string& address);
    // The window is closing: an answer still to come opens nothing, and nothing more is asked.
    void Close() { closed_ = true; }

private:
    MainWindow& window_;
    bool asking_ = false;
    bool closed_ = false;
};

}  // namespace vorlenta
