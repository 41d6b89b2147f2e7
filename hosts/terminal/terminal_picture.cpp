#include "terminal_picture.h"

#include <algorithm>

#include <chafa.h>

#include "pixels.h"

namespace planeview {

namespace {

ChafaPixelMode pixel_mode_of(terminal_graphics graphics)
{
    switch (graphics) {
    case terminal_graphics::kitty: return CHAFA_PIXEL_MODE_KITTY;
    case terminal_graphics::sixels: return CHAFA_PIXEL_MODE_SIXELS;
    case terminal_graphics::iterm2: return CHAFA_PIXEL_MODE_ITERM2;
    case terminal_graphics::symbols: break;
    }
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

ChafaCanvasMode canvas_mode_of(const terminal_choice& choice)
{
    if (choice.graphics != terminal_graphics::symbols)
        return CHAFA_CANVAS_MODE_TRUECOLOR;
    switch (choice.colours) {
    case symbol_colours::direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case symbol_colours::indexed_240: return CHAFA_CANVAS_MODE_INDEXED_240;
    case symbol_colours::indexed_16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case symbol_colours::none: break;
    }
    return CHAFA_CANVAS_MODE_FGBG;
}

} // namespace

std::vector<std::uint8_t> picture_pixels(const frame& picture, palette colours, const picture_layout& layout)
{
    const auto width = static_cast<std::size_t>(layout.buffer_width);
    std::vector<std::uint8_t> pixels(width * static_cast<std::size_t>(layout.buffer_height) * 3, 0);
    std::vector<std::uint8_t> levels(static_cast<std::size_t>(std::min(layout.image_width, layout.buffer_width)));
    for (int y = 0; y < layout.image_height && y < layout.buffer_height; ++y) {
        const int source_y = y * frame::shown_height / layout.image_height / frame::row_repeat;
        for (std::size_t x = 0; x < levels.size(); ++x)
            levels[x] = static_cast<std::uint8_t>(
                picture.level(static_cast<int>(x) * frame::width / layout.image_width, source_y));
        levels_to_pixels(levels, colours, pixel_format::rgb8, &pixels[static_cast<std::size_t>(y) * width * 3]);
    }
    return pixels;
}

std::string terminal_image(const frame& picture, palette colours, const terminal_choice& choice,
                           const picture_layout& layout)
{
    const std::vector<std::uint8_t> pixels = picture_pixels(picture, colours, layout);

    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_pixel_mode(config, pixel_mode_of(choice.graphics));
    chafa_canvas_config_set_canvas_mode(config, canvas_mode_of(choice));
    chafa_canvas_config_set_geometry(config, layout.columns, layout.rows);
    if (choice.graphics != terminal_graphics::symbols)
        chafa_canvas_config_set_cell_geometry(config, layout.cell_width, layout.cell_height);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGB8, pixels.data(), layout.buffer_width,
                                 layout.buffer_height, layout.buffer_width * 3);

    // The modes are chosen already; the fallback description knows every sequence they need.
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    GString* printed = chafa_canvas_print(canvas, info);
    std::string text(printed->str, printed->len);

    g_string_free(printed, TRUE);
    chafa_term_info_unref(info);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    return text;
}

} // namespace planeview
