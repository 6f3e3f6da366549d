/*
 * Draws a map tile into a buffer of one palette index per pixel and writes that buffer out as an
 * indexed-colour PNG. render paints from back to front, so each step covers what lies below it:
 * background, patch, grid, roads, border, label. Everything but the label varies only through a
 * seed mixed from the tile's numbers. encode then wraps the rows in PNG chunks, with zlib data
 * from Qt and a CRC computed here. The only state kept between calls is the CRC table.
 */
#include "tileimage.h"

#include <QString>
#include <QtEndian>

#include <array>
#include <cstdint>

namespace tileimage {
namespace {

// The values are stored in the pixels as they are and serve as indices into kPalette, so both
// lists must keep the same order. kColours is the number of entries, not a colour.
enum Colour : std::uint8_t { Paper, Grid, Border, Park, Water, Casing, Road, Major, Ink, Label, kColours };

constexpr std::uint8_t kPalette[kColours][3] = {
    {0xf2, 0xef, 0xe9}, // paper
    {0xe2, 0xdd, 0xd3}, // grid
    {0xc9, 0xc2, 0xb4}, // tile border
    {0xcd, 0xeb, 0xb0}, // park
    {0xaa, 0xd3, 0xdf}, // water
    {0xd9, 0xd0, 0xc0}, // road casing
    {0xff, 0xff, 0xff}, // road
    {0xf9, 0xd9, 0x8f}, // major road
    {0x33, 0x33, 0x33}, // text
    {0xff, 0xff, 0xff}, // text backing
};

// 5 x 7 glyphs for the label, one byte per row, the low five bits from left to right.
constexpr std::uint8_t kDigits[11][7] = {
    {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}, // 0
    {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}, // 1
    {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}, // 2
    {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}, // 3
    {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}, // 4
    {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}, // 5
    {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}, // 6
    {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}, // 8
    {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}, // 9
    {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}, // /
};

using Pixels = std::array<std::uint8_t, kSize * kSize>;

// Cuts the rectangle to the tile. Patch and roads fit by their ranges, but a long label does not:
// 16 characters are 285 pixels wide and start at column -14, which would write outside the array
// without the limits here.
void fill(Pixels &pixels, int left, int top, int width, int height, Colour colour) {
    for (int y = std::max(0, top); y < std::min(kSize, top + height); ++y)
        for (int x = std::max(0, left); x < std::min(kSize, left + width); ++x)
            pixels[std::size_t(y * kSize + x)] = colour;
}

// The same numbers always give the same picture.
std::uint32_t mix(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352du;
    value ^= value >> 15;
    value *= 0x846ca68bu;
    value ^= value >> 16;
    return value;
}

// The casing is painted first and is one pixel wider on both sides, so a thin edge stays visible.
// With at 40 and width 6 the casing covers 39 to 45 plus one, that is 39 to 46, and the road 40 to
// 45.
void road(Pixels &pixels, bool horizontal, int at, int width, Colour colour) {
    if (horizontal) {
        fill(pixels, 0, at - 1, kSize, width + 2, Casing);
        fill(pixels, 0, at, kSize, width, colour);
    } else {
        fill(pixels, at - 1, 0, width + 2, kSize, Casing);
        fill(pixels, at, 0, width, kSize, colour);
    }
}

void label(Pixels &pixels, const QString &text) {
    constexpr int kScale = 3;
    // Five glyph columns and one blank one, scaled. The blank after the last character is not
    // counted in the width: "3/4/2" takes 5 * 18 - 3 = 87 pixels and starts at column 84.
    constexpr int kAdvance = 6 * kScale;
    const int width = int(text.size()) * kAdvance - kScale;
    const int left = (kSize - width) / 2;
    const int top = (kSize - 7 * kScale) / 2;
    fill(pixels, left - 6, top - 6, width + 12, 7 * kScale + 12, Label);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The slash is the eleventh glyph. digitValue gives -1 for a character that is no digit,
        // and such a character leaves its cell empty.
        const int glyph = c == u'/' ? 10 : c.digitValue();
        if (glyph < 0)
            continue;
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (kDigits[glyph][row] & (0x10 >> column))
                    fill(pixels, left + i * kAdvance + column * kScale, top + row * kScale, kScale, kScale,
                         Ink);
    }
}

// The CRC-32 that PNG asks for, taken a byte at a time from a table. The table is built on the
// first call; C++ makes that initialisation safe when several threads draw at once.
std::uint32_t crc32(const QByteArray &data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> values{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            values[n] = c;
        }
        return values;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const char byte : data)
        c = table[(c ^ std::uint8_t(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The length counts the data alone, while the CRC covers the type and the data but not the length.
// The type must have four characters, as exactly four bytes are read from it.
void chunk(QByteArray &png, const char *type, const QByteArray &data) {
    char length[4];
    qToBigEndian(std::uint32_t(data.size()), length);
    png.append(length, 4);
    const QByteArray typed = QByteArray(type, 4) + data;
    png.append(typed);
    char crc[4];
    qToBigEndian(crc32(typed), crc);
    png.append(crc, 4);
}

QByteArray encode(const Pixels &pixels) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Width and height take the first eight bytes. The last three stay zero: standard compression,
    // standard filtering, no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian(std::uint32_t(kSize), header.data());
    qToBigEndian(std::uint32_t(kSize), header.data() + 4);
    header[8] = 8; // bits per index
    header[9] = 3; // indexed colour
    chunk(png, "IHDR", header);
    QByteArray palette;
    for (const auto &rgb : kPalette)
        palette.append(reinterpret_cast<const char *>(rgb), 3);
    chunk(png, "PLTE", palette);
    QByteArray rows;
    // A row is one filter byte and 256 indices, so the whole comes to 256 * 257 = 65792 bytes
    // before compression.
    rows.reserve(kSize * (kSize + 1));
    for (int y = 0; y < kSize; ++y) {
        rows.append('\0'); // no filter
        rows.append(reinterpret_cast<const char *>(pixels.data() + y * kSize), kSize);
    }
    // qCompress writes a zlib stream after a four-byte length of its own.
    chunk(png, "IDAT", qCompress(rows, 9).mid(4));
    chunk(png, "IEND", QByteArray());
    return png;
}

} // namespace

QByteArray render(int z, int x, int y) {
    Pixels pixels;
    pixels.fill(Paper);
    // y is inverted before mixing so that x and y play different parts. Without that, tiles 3/1/2
    // and 3/2/1 would look the same, and for x equal to y the two terms would cancel out.
    const std::uint32_t seed =
        mix(std::uint32_t(z) * 0x9e3779b9u ^ mix(std::uint32_t(x)) ^ mix(~std::uint32_t(y)));
    // About one tile in three gets a patch. Its largest reach is 159 + 95 = 254 in both
    // directions, so it stays inside the tile.
    if (seed % 3 == 0) {
        const int left = int(seed >> 8) % 160;
        const int top = int(seed >> 16) % 160;
        fill(pixels, left, top, 48 + int(seed % 48), 40 + int((seed >> 4) % 56),
             (seed & 0x40) ? Water : Park);
    }
    for (int at = 0; at < kSize; at += 32) {
        fill(pixels, 0, at, kSize, 1, Grid);
        fill(pixels, at, 0, 1, kSize, Grid);
    }
    // Mixing the seed again, plus 1 or 2 for the further roads, gives each road a position of its
    // own. The first two lie between 40 and 199. Where roads cross, the later one runs over the
    // earlier.
    road(pixels, true, 40 + int(mix(seed) % 160), 6, (seed & 1) ? Major : Road);
    road(pixels, false, 40 + int(mix(seed + 1) % 160), 4, Road);
    if (seed & 2)
        road(pixels, (seed & 4) != 0, 20 + int(mix(seed + 2) % 200), 3, Road);
    // Only the top and left edges are drawn; the neighbouring tiles supply the other two, so
    // joined tiles show a line one pixel wide. Coming after the roads, the line is not broken by
    // them.
    fill(pixels, 0, 0, kSize, 1, Border);
    fill(pixels, 0, 0, 1, kSize, Border);
    label(pixels, QString::number(z) + u'/' + QString::number(x) + u'/' + QString::number(y));
    return encode(pixels);
}

} // namespace tileimage
