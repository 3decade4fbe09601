#pragma once
// The dots of the change dialog's display: a 5 x 7 dot-matrix font of its own, as the character
// displays of tills draw it (each letter designed on the grid, not a screen font shrunk into it,
// which turned "a" into a block and "m" into "rr").
#include <QChar>
#include <array>
#include <cstdint>
#include <optional>

namespace orv {

// The five columns of ch, left to right; bit 0 of each is the top dot, bit 6 the bottom one.
// Empty for a character the display has no drawing of.
std::optional<std::array<std::uint8_t, 5>> columnasLcd(QChar ch);

// Whether the dot at column x (0..4), row y (0..6) of those columns is lit.
inline bool puntoLcd(const std::array<std::uint8_t, 5> &c, int x, int y)
{
    return x >= 0 && x < 5 && y >= 0 && y < 7 && (c[std::size_t(x)] >> y) & 1;
}

} // namespace orv
