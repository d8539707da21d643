#pragma once
// Where the installation backdrop puts its banner: 512 pixels wide, centred across the frame's
// client area, a seventh of the way down.
namespace pagivox::installer {

struct BannerPlace {
    int left;
    int top;
    int width;
};

// Positions are rounded to the nearest whole number, halves away from zero.
BannerPlace BannerPlaceFor(int clientWidth, int clientHeight);

}  // namespace pagivox::installer
