#pragma once

#include <algorithm>
#include <array>

namespace vorlenta {

// The control bar pnl1 and its button group pnl2 as the form designs them, in pixels. Portable
// so that the arithmetic can be checked without a window.
struct ControlBarLayout {
    static constexpr int DesignWidth = 640;  // pnl1 in the 640-pixel design client area
    static constexpr int MinWidth = 300;
    static constexpr int GroupDesignLeft = 235;
    static constexpr int GroupWidth = 169;
    static constexpr int GroupHeight = 33;
    static constexpr int ButtonTop = 4;
    static constexpr int ButtonSize = 25;
    // btnplay, btnfullsize, btnstop: also their tab order.
    static constexpr std::array<int, 3> ButtonLefts = {8, 72, 136};

    // The bar spans the client area's width but never shrinks below its minimum; a narrower
    // window cuts it off on the right.
    static constexpr int BarWidth(int clientWidth) { return std::max(clientWidth, MinWidth); }

    // pnl2 has no anchors, so it keeps its centre at the same fraction of the bar's width as in
    // the design, rounding the way the Windows MulDiv does.
    static constexpr int GroupLeft(int barWidth) {
        constexpr int designCentre = GroupDesignLeft + GroupWidth / 2;
        const long long scaled = static_cast<long long>(designCentre) * barWidth;
        const long long centre = (scaled + DesignWidth / 2) / DesignWidth;
        return static_cast<int>(centre) - GroupWidth / 2;
    }
};

}  // namespace vorlenta
