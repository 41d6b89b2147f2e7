// The terminal's module: every call into libchafa, behind the one symbol the module exports.
#include <chafa.h>

#include "hosts/terminal/chafa_calls.h"
#include "hosts/terminal/chafa_objects.h"

namespace planeview {

namespace {

chafa_abilities detect(const std::vector<std::string>& environment)
{
    std::vector<gchar*> envp;
    // The pointers borrow the strings of environment, which must stay unchanged until the call
    // below is done; the extra place is for the closing null.
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<gchar*>(entry.c_str()));
    // No length is passed with the array: the null pointer ends it.
    envp.push_back(nullptr);
    const chafa_term_info_ptr detected(chafa_term_db_detect(chafa_term_db_get_default(), envp.data()));
    ChafaTermInfo* const info = detected.get();

    chafa_abilities found;
    found.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    found.sixels = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    found.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
    // The richest colours that the terminal has a sequence for win; with none of the three,
    // colours stays none.
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        found.colours = symbol_colours::direct;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        found.colours = symbol_colours::indexed_240;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16))
        found.colours = symbol_colours::indexed_16;
    return found;
}

void fit_cells(int width, int height, float font_ratio, int& columns, int& rows)
{
    // columns and rows go in as the room there is and come back as the cells to use. TRUE lets a
    // small picture grow to fill the room, FALSE forbids stretching it out of shape.
    chafa_calc_canvas_geometry(width, height, &columns, &rows, font_ratio, TRUE, FALSE);
}

ChafaCanvasMode canvas_mode_of(symbol_colours colours)
{
    switch (colours) {
    case symbol_colours::direct: return CHAFA_CANVAS_MODE_TRUECOLOR;
    case symbol_colours::indexed_240: return CHAFA_CANVAS_MODE_INDEXED_240;
    case symbol_colours::indexed_16: return CHAFA_CANVAS_MODE_INDEXED_16;
    // Leaves the switch for the return below: symbols in the terminal's default foreground and
    // background.
    case symbol_colours::none: break;
    }
    return CHAFA_CANVAS_MODE_FGBG;
}

std::string draw_symbols(const std::uint8_t* pixels, int width, int height, int stride, symbol_colours colours,
                         int columns, int rows)
{
    // Mode and geometry go into the configuration before the canvas is made from it; changing them
    // afterwards would not reach the canvas.
    const chafa_canvas_config_ptr config(chafa_canvas_config_new());
    chafa_canvas_config_set_canvas_mode(config.get(), canvas_mode_of(colours));
    chafa_canvas_config_set_geometry(config.get(), columns, rows);
    const chafa_canvas_ptr canvas(chafa_canvas_new(config.get()));
    chafa_canvas_draw_all_pixels(canvas.get(), CHAFA_PIXEL_RGB8, pixels, width, height, stride);
    // The mode is chosen already; the fallback description knows every sequence it needs.
    const chafa_term_info_ptr info(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
    const glib_string_ptr printed(chafa_canvas_print(canvas.get(), info.get()));
    // Copied out by length, since printed frees the GString on return.
    return {printed->str, printed->len};
}

// The order is that of the members of chafa_functions.
constexpr chafa_functions functions{detect, fit_cells, draw_symbols};

} // namespace

} // namespace planeview

// C linkage keeps the name unmangled, so that it matches chafa_module_entry, and default
// visibility exports it even from a build that hides its symbols. The table is static, so the
// pointer holds for as long as the module stays loaded.
extern "C" __attribute__((visibility("default"))) const planeview::chafa_functions* planeview_chafa_functions()
{
    return &planeview::functions;
}
