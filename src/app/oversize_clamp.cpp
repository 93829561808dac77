#include "app/oversize_clamp.hpp"

#include <algorithm>
#include <cstdint>

#include "app/client_fit.hpp"

namespace vorlenta {

ClientSize ClampClientToWorkArea(ClientSize fitted, WindowFrame frame, ScreenRect workArea) {
    const int roomWidth = std::max(0, workArea.width - frame.width);
    const int roomHeight = std::max(0, workArea.height - frame.height);
    if (fitted.width <= roomWidth && fitted.height <= roomHeight) {
        return fitted;
    }

    const std::int64_t movieWidth = fitted.width;
    const std::int64_t movieHeight = std::max(0, fitted.height - ControlBarHeight);
    const std::int64_t movieRoomHeight = std::max(0, roomHeight - ControlBarHeight);
    if (movieWidth == 0 || movieHeight == 0) {
        // A stage without area has no ratio to keep.
        return {std::min(fitted.width, roomWidth), std::min(fitted.height, roomHeight)};
    }

    // Whichever side runs out of room first sets the scale; rounding down keeps both inside.
    if (roomWidth * movieHeight <= movieRoomHeight * movieWidth) {
        const auto height = static_cast<int>(roomWidth * movieHeight / movieWidth);
        return {roomWidth, height + ControlBarHeight};
    }
    const auto width = static_cast<int>(movieRoomHeight * movieWidth / movieHeight);
    return {width, static_cast<int>(movieRoomHeight) + ControlBarHeight};
}

}  // namespace vorlenta
