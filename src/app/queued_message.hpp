#pragma once

namespace vorlenta {

inline constexpr unsigned VirtualKeyEscape = 0x1B;

// A toolkit-free description of a message taken from the queue, as the hook sees it.
enum class MessageKind { KeyDown, KeyUp, LeftButtonDoubleClick, Other };

struct QueuedMessage {
    MessageKind kind = MessageKind::Other;
    unsigned virtualKey = 0;  // for KeyDown and KeyUp
};

}  // namespace vorlenta
