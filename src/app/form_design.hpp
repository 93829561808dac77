#pragma once

namespace vorlenta {

// The main form as its resource designs it, in pixels: where it first stands, its client area,
// and its least outer height (Constraints.MinHeight, frame included).
struct FormDesign {
    static constexpr int Left = 249;
    static constexpr int Top = 124;
    static constexpr int ClientWidth = 640;
    static constexpr int ClientHeight = 515;
    static constexpr int MinOuterHeight = 240;
};

}  // namespace vorlenta
