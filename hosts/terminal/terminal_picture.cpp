#include "hosts/terminal/terminal_picture.h"

#include <cstdint>
#include <span>
#include <vector>

#include <chafa.h>

#include "hosts/terminal/chafa_objects.h"
#include "hosts/terminal/iterm2_image.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/level_image.h"
#include "hosts/terminal/sixel_image.h"
#include "machine/pixels.h"

namespace planeview {

namespace {

ChafaCanvasMode canvas_mode_of(symbol_colours colours)
{
    switch (colours) {
    case symbol_colours::direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case symbol_colours::indexed_240: return CHAFA_CANVAS_MODE_INDEXED_240;
    case symbol_colours::indexed_16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case symbol_colours::none: break;
    }
    return CHAFA_CANVAS_MODE_FGBG;
}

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

    const chafa_canvas_config_ptr config(chafa_canvas_config_new());
    chafa_canvas_config_set_canvas_mode(config.get(), canvas_mode_of(mode));
    chafa_canvas_config_set_geometry(config.get(), layout.columns, layout.rows);
    const chafa_canvas_ptr canvas(chafa_canvas_new(config.get()));
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, pixels.data(), image.width, image.height,
                                 static_cast<int>(stride));
    // The mode is chosen already; the fallback description knows every sequence it needs.
    const chafa_term_info_ptr info(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
    const glib_string_ptr printed(chafa_canvas_print(canvas.get(), info.get()));
    return {printed->str, printed->len};
}

} // namespace

std::optional<std::string> terminal_image(const frame& picture, palette colours, const terminal_choice& choice,
                           const picture_layout& layout)
{
    if (choice.graphics == terminal_graphics::symbols)
        return symbol_image(picture, colours, choice.colours, layout);
    const level_image image = scale_frame(picture, layout.image_width, layout.image_height);
    const auto& table = palette_colours(colours);
    switch (choice.graphics) {
    case terminal_graphics::kitty: return kitty_image(image, table, kitty_picture_id);
    case terminal_graphics::sixels: return sixel_image(image, table);
    case terminal_graphics::iterm2: return iterm2_image(image, table);
    case terminal_graphics::symbols: break;
    }
    return {};
}

} // namespace planeview
