#pragma once

#include <algorithm>
#include <array>

#include "app/form_design.hpp"
#include "app/main_window.hpp"

namespace vorlenta {

// The control bar pnl1 and its button group pnl2 as the form designs them, in pixels; both front
// ends place the bar and its buttons by it. The bar's height is ControlBarHeight.
struct ControlBarLayout {
    static constexpr int DesignWidth = FormDesign::ClientWidth;  // pnl1 spans the client area
    static constexpr int MinWidth = 300;
    static constexpr int GroupDesignLeft = 235;
    static constexpr int GroupWidth = 169;
    static constexpr int GroupTop = 3;  // in the bar as start-up lays it out
    static constexpr int ButtonTop = 4;
    static constexpr int ButtonSize = 25;

    // A button and its left edge in the group.
    struct Place {
        BarButton button;
        int left;
    };
    // btnplay, btnfullsize, btnstop: also their tab order.
    static constexpr std::array<Place, 3> Buttons = {
        {{BarButton::Play, 8}, {BarButton::FullSize, 72}, {BarButton::Stop, 136}}};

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
