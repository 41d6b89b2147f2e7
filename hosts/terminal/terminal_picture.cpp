#include "hosts/terminal/terminal_picture.h"

#include <cstdint>
#include <span>
#include <vector>

#include <unistd.h>

#include "hosts/terminal/chafa_calls.h"
#include "hosts/terminal/iterm2_image.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/level_image.h"
#include "hosts/terminal/sixel_image.h"
#include "machine/pixels.h"

namespace planeview {

namespace {

// The picture as symbols in layout's cells: chafa fits the 640 x 450 RGB pixels into them. Each row
// starts at a multiple of 4 bytes, as chafa expects whatever the stride it is told.
std::string symbol_image(const frame& picture, palette colours, symbol_colours mode, const picture_layout& layout)
{
    const level_image image = scale_frame(picture, layout.image_width, layout.image_height);
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(image.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y)
        levels_to_pixels(std::span(image.levels).subspan(y * width, width), colours, pixel_format::rgb8,
                         &pixels[y * stride]);

    // The terminal display opens only with the terminal's module at hand.
    std::string unavailable;
    const chafa_functions* const chafa = chafa_calls(unavailable);
    return chafa ? chafa->draw_symbols(pixels.data(), image.width, image.height, static_cast<int>(stride), mode,
                                       layout.columns, layout.rows)
                 : std::string{};
}

} // namespace

int kitty_picture_id()
{
    static const int id = static_cast<int>(getpid());  // never 0, which kitty takes as no id
    return id;
}

std::optional<std::string> terminal_image(const frame& picture, palette colours, const terminal_choice& choice,
                           const picture_layout& layout)
{
    if (choice.graphics == terminal_graphics::symbols)
        return symbol_image(picture, colours, choice.colours, layout);
    const level_image image = scale_frame(picture, layout.image_width, layout.image_height);
    const auto& table = palette_colours(colours);
    switch (choice.graphics) {
    case terminal_graphics::kitty: return kitty_image(image, table, kitty_picture_id());
    case terminal_graphics::sixels: return sixel_image(image, table);
    case terminal_graphics::iterm2: return iterm2_image(image, table);
    case terminal_graphics::symbols: break;
    }
    return {};
}

} // namespace planeview
