/*
 * Works out from the environment alone, through chafa's terminal database, which kind of image and
 * which symbol colours the terminal takes, then how many cells and pixels the picture gets there.
 * choose_terminal settles graphics, colours and tmux wrapping; layout_picture takes a kind of
 * graphics and a terminal size, and needs no environment. The two share no state, and neither
 * queries the terminal. Inside tmux, detection may run twice: once for tmux itself, and once for
 * the outer terminal with TERM swapped.
 */
#include "terminal_plan.h"

#include <algorithm>

#include <chafa.h>

namespace planeview {

namespace {

constexpr int picture_width = 640;
constexpr int picture_height = 450;  // 225 rows, each shown twice
// Cell size assumed when the terminal reports none: common for a 10 x 20 font.
constexpr int guessed_cell_width = 10;
constexpr int guessed_cell_height = 20;
// Sixel images are drawn in bands of six pixel rows.
constexpr int sixel_band = 6;

struct abilities {
    bool kitty = false, sixels = false, iterm2 = false;
    symbol_colours colours = symbol_colours::none;
};

// Asks chafa's terminal database what the terminal of environment can do.
abilities detect_abilities(const std::vector<std::string>& environment)
{
    // The array borrows the strings' own characters, so environment must stay unchanged until
    // detection is over. The closing null pointer is needed because chafa finds the end of the
    // list by it.
    std::vector<gchar*> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        envp.push_back(const_cast<gchar*>(entry.c_str()));
    envp.push_back(nullptr);
    ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());

    abilities found;
    found.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    found.sixels = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    found.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
    // Richest first: a terminal with several of these sequences gets the first that matches, and
    // one with none keeps symbol_colours::none.
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
        found.colours = symbol_colours::direct;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
        found.colours = symbol_colours::indexed_240;
    else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_16))
        found.colours = symbol_colours::indexed_16;
    // Detection hands over a reference of its own, released here; the default database is chafa's
    // shared one and is left alone.
    chafa_term_info_unref(info);
    return found;
}

// environment with TERM replaced by term.
std::vector<std::string> with_term(const std::vector<std::string>& environment, const std::string& term)
{
    std::vector<std::string> changed;
    // The equals sign in the prefix keeps variables such as TERM_PROGRAM. Old TERM entries are
    // dropped, so the one appended below is the only one.
    for (const std::string& entry : environment)
        if (entry.rfind("TERM=", 0) != 0)
            changed.push_back(entry);
    changed.push_back("TERM=" + term);
    return changed;
}

// Rounds up, for a not negative and b positive: 450 pixels in cells of 20 give 469 / 20 = 23 rows.
int ceil_div(int a, int b) { return (a + b - 1) / b; }

} // namespace

std::optional<std::string> environment_value(const std::vector<std::string>& environment,
                                             const std::string& name)
{
    // With the equals sign, TERM does not match TERMINFO. The first match wins, and a variable set
    // to nothing gives an empty string, not nullopt.
    const std::string prefix = name + "=";
    for (const std::string& entry : environment)
        if (entry.rfind(prefix, 0) == 0)
            return entry.substr(prefix.size());
    return std::nullopt;
}

terminal_choice choose_terminal(const std::vector<std::string>& environment,
                                const std::optional<tmux_facts>& tmux)
{
    const std::string term = environment_value(environment, "TERM").value_or("");
    if (term.empty() || term == "dumb")
        return {};

    const abilities own = detect_abilities(environment);
    terminal_choice choice;
    // Colours stay those of the terminal written to directly, even in tmux, since symbols are
    // ordinary text that tmux draws itself.
    choice.colours = own.colours;

    abilities images = own;
    if (environment_value(environment, "TMUX")) {
        // tmux swallows images unless it passes them through to the terminal it runs in.
        images = {};
        if (tmux && tmux->passthrough && !tmux->client_term.empty()) {
            images = detect_abilities(with_term(environment, tmux->client_term));
            images.iterm2 = false;
            // Symbols are never wrapped: the flag is set only when an image kind remains.
            choice.tmux_wrap = images.kitty || images.sixels;
        }
    }
    if (images.kitty)
        choice.graphics = terminal_graphics::kitty;
    else if (images.sixels)
        choice.graphics = terminal_graphics::sixels;
    else if (images.iterm2)
        choice.graphics = terminal_graphics::iterm2;
    return choice;
}

picture_layout layout_picture(terminal_graphics graphics, const terminal_size& size)
{
    const int columns = std::max(1, size.columns);
    const int rows = std::max(1, size.rows - 1);  // the last row keeps the cursor
    const bool cell_known = size.cell_width > 0 && size.cell_height > 0;
    picture_layout layout;

    if (graphics == terminal_graphics::symbols) {
        // Symbols carry far less detail than pixels: fill the terminal, keeping the picture's shape.
        int width = columns;
        int height = rows;
        const float font_ratio =
            cell_known ? static_cast<float>(size.cell_width) / static_cast<float>(size.cell_height) : 0.5f;
        // width and height go in as the most cells allowed and come back as the cells taken; TRUE
        // lets the picture grow, FALSE forbids stretching it.
        chafa_calc_canvas_geometry(picture_width, picture_height, &width, &height, font_ratio, TRUE, FALSE);
        layout.columns = std::max(1, width);
        layout.rows = std::max(1, height);
        layout.cell_width = size.cell_width;
        layout.cell_height = size.cell_height;
        layout.image_width = layout.buffer_width = picture_width;
        layout.image_height = layout.buffer_height = picture_height;
        return layout;
    }

    const int cell_width = cell_known ? size.cell_width : guessed_cell_width;
    const int cell_height = cell_known ? size.cell_height : guessed_cell_height;
    const int room_width = columns * cell_width;
    const int room_height = rows * cell_height;
    int width = picture_width;
    int height = picture_height;
    if (width > room_width || height > room_height) {
        // Shrink to the tighter side, keeping 640:450.
        if (room_width * picture_height <= room_height * picture_width) {
            // At 40 columns of 10 pixels and ample height, width is 400 and height 400 * 450 / 640
            // = 281.
            width = room_width;
            height = room_width * picture_height / picture_width;
        } else {
            height = room_height;
            width = room_height * picture_width / picture_height;
        }
    }
    if (graphics == terminal_graphics::sixels)
        height -= height % sixel_band;
    width = std::max(1, width);
    // A height under six was rounded down to 0 above, so sixels get at least one whole band.
    height = std::max(graphics == terminal_graphics::sixels ? sixel_band : 1, height);

    layout.image_width = width;
    layout.image_height = height;
    layout.cell_width = cell_width;
    layout.cell_height = cell_height;
    layout.columns = ceil_div(width, cell_width);
    layout.rows = ceil_div(height, cell_height);
    // The buffer spans whole cells, so it can exceed the image: 450 rows in 20-pixel cells take 23
    // rows, 460 pixels, which the sixel step cuts to 456.
    layout.buffer_width = layout.columns * cell_width;
    layout.buffer_height = layout.rows * cell_height;
    // A sixel image covers whole bands only: a taller buffer would be squeezed into them.
    if (graphics == terminal_graphics::sixels)
        layout.buffer_height -= layout.buffer_height % sixel_band;
    return layout;
}

} // namespace planeview
