/*
 * Computes the banner's place from the client size alone, keeping no state.
 */
#include "installer/core/banner.h"

#include <cmath>

namespace pagivox::installer {

BannerPlace BannerPlaceFor(int clientWidth, int clientHeight) {
    constexpr int kWidth = 512;
    int top = static_cast<int>(std::lround(clientHeight / 7.0));
    // A client narrower than 512 gives a negative left: 400 wide gives -56.
    int left = static_cast<int>(std::lround(clientWidth / 2.0 - kWidth / 2.0));
    return {left, top, kWidth};
}

}  // namespace pagivox::installer
