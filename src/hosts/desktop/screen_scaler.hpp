// The program's own one-pass scaler: the 320 x 200 screen straight into a
// window-sized image of 32-bit pixels, for windows drawn without a GPU.
//
// Each output pixel takes the screen pixel it lies on; one that straddles
// the edge between two screen pixels (where the scale is not a whole
// number) mixes the two by the share of it each covers. Every block stays
// sharp and every row and column of the screen keeps its place, as in the
// renderer's two stages, at a fraction of the cost: one pass, no GPU
// emulation. Whole factors give exact blocks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "hosts/desktop/view_layout.hpp"

namespace plix::desktop {

// The scan-line look (view_layout.hpp's bands) on an image drawn already:
// each pixel of `bands` within `size` at half its brightness, its bits of
// `alphaMask` kept as they are.
void darkenBands(std::span<const ViewRect> bands, std::uint32_t alphaMask, std::uint32_t* target,
                 Size size, int pitch);

class ScreenScaler {
  public:
    // Draws `indices` (320 x 200 colour numbers, 0 to 3) in `colours` into
    // `target`, an image of `size` pixels whose rows lie `pitch` pixels
    // apart, with the picture at `picture` and `black` around it. The
    // colours are 32-bit pixels of the target's format with 8-bit channels.
    void draw(std::span<const std::uint8_t> indices, const std::array<std::uint32_t, 4>& colours,
              std::uint32_t black, ViewRect picture, std::uint32_t* target, Size size, int pitch);

  private:
    // One output pixel along an axis: the screen pixel it starts on, and the
    // share (0 to 256) of the next one.
    struct Tap {
        int source = 0;
        int nextShare = 0;
    };
    static std::vector<Tap> tapsFor(int sourceCount, int outputCount);
    void expandRow(std::span<const std::uint8_t> row, const std::array<std::uint32_t, 4>& colours,
                   std::uint32_t* out) const;

    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    // Two screen rows scaled across, for the output rows between them.
    std::vector<std::uint32_t> upper_;
    std::vector<std::uint32_t> lower_;
};

}  // namespace plix::desktop
