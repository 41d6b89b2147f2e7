#include "hosts/terminal/terminal_display.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hosts/terminal/chafa_calls.h"
#include "hosts/terminal/kitty_image.h"
#include "hosts/terminal/name_line.h"
#include "hosts/terminal/terminal_picture.h"
#include "hosts/terminal/terminal_sheet.h"
#include "hosts/terminal/tmux_passthrough.h"
#include "process/bounded_command.h"
#include "process/ending_signals.h"
#include "process/signals_blocked.h"
#include "process/write_all.h"

namespace planeview {

namespace {

constexpr char clear_screen[] = "\033[H\033[2J";
// How long tmux may take to say what it is attached to: far beyond a live server's answer.
constexpr std::chrono::milliseconds tmux_answer_limit{1000};
// How long tmux may take to say where the pane is, asked at each drawing.
constexpr std::chrono::milliseconds tmux_place_limit{500};

// Writes all of text to standard output with the ending and stopping signals held back, so that an
// interrupt never leaves the terminal inside an unfinished escape sequence. A closed pipe's SIGPIPE
// arrives once the write is over, and ends the program with the terminal restored.
void write_whole(const std::string& text)
{
    std::fflush(stdout);
    sigset_t held_back = process::ending_signal_set();
    sigaddset(&held_back, SIGTSTP);
    const process::signals_blocked held(held_back);
    process::write_all(STDOUT_FILENO, text);  // a screen that is gone has nothing left to show
}

// The outer terminal and the passthrough setting of the tmux this runs in; nothing when tmux does not
// answer, or not within tmux_answer_limit (a server that is stopped or hangs).
std::optional<tmux_facts> ask_tmux()
{
    const std::optional<std::string> answer = process::run_bounded(
        {"tmux", "display-message", "-p", "#{client_termname}|#{allow-passthrough}"}, tmux_answer_limit, 256);
    if (!answer)
        return std::nullopt;
    std::string text = answer->substr(0, answer->find('\n'));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos)
        return std::nullopt;
    tmux_facts facts;
    facts.client_term = text.substr(0, bar);
    const std::string passthrough = text.substr(bar + 1);
    facts.passthrough = !passthrough.empty() && passthrough != "0" && passthrough != "off";
    return facts;
}

// Where the pane of this program (TMUX_PANE) stands on the terminal tmux runs in; nothing when tmux
// does not say, or not within tmux_place_limit. Asked at each drawing: a split or a resize moves panes.
std::optional<outer_cell> ask_pane_origin(const std::vector<std::string>& environment)
{
    const std::optional<std::string> pane = environment_value(environment, "TMUX_PANE");
    if (!pane || pane->empty())
        return std::nullopt;
    const std::optional<std::string> answer =
        process::run_bounded({"tmux", "display-message", "-p", "-t", *pane, pane_origin_format}, tmux_place_limit, 256);
    return answer ? pane_origin(*answer) : std::nullopt;
}

// Erases the screen's lines above row (counted from 1), the cursor kept where it is.
std::string erase_lines_above(int row)
{
    return row > 1 ? "\0337\033[" + std::to_string(row - 1) + ";9999H\033[1J\0338" : "";
}

winsize window_size(int tty)
{
    winsize ws {};
    if (ioctl(tty, TIOCGWINSZ, &ws) != 0)
        ws = {};
    return ws;
}

} // namespace

std::unique_ptr<terminal_display> terminal_display::open(std::vector<std::string> environment, palette colours,
                                                         std::optional<terminal_graphics> forced, std::string& error)
{
    // libchafa draws the symbols, which every terminal falls back on: loaded with the terminal's module
    // here, once the terminal display is to be opened.
    if (!chafa_calls(error)) {
        error = "cannot show pictures in the terminal: " + error;
        return nullptr;
    }
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        error = std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
        return nullptr;
    }
    setup surroundings{std::move(environment), std::nullopt, forced};
    if (environment_value(surroundings.environment, "TMUX"))
        surroundings.tmux = ask_tmux();
    return std::make_unique<terminal_display>(colours, std::move(surroundings), tty);
}

terminal_display::terminal_display(palette colours, setup surroundings, int tty)
    : colours_(colours), surroundings_(std::move(surroundings)), tty_(tty), input_(tty, true)
{
    if (input_.raw() && worth_asking(surroundings_.environment, surroundings_.tmux)) {
        const winsize ws = window_size(tty_.get());
        const bool pixels_known = ws.ws_xpixel > 0 && ws.ws_ypixel > 0;
        const bool in_tmux = environment_value(surroundings_.environment, "TMUX").has_value();
        query_.emplace(tty_.get(), !pixels_known, in_tmux);
    }
}

terminal_display::~terminal_display() = default;

const terminal_choice& terminal_display::choice()
{
    if (!choice_) {
        const terminal_answers answers = query_ ? query_->answers(input_) : terminal_answers{};
        choice_ = choose_terminal(surroundings_.environment, surroundings_.tmux, answers, surroundings_.forced);
    }
    return *choice_;
}

terminal_size terminal_display::measure()
{
    const winsize ws = window_size(tty_.get());
    const terminal_answers answers = query_ ? query_->answers(input_) : terminal_answers{};
    return size_of_terminal(ws.ws_col, ws.ws_row, ws.ws_xpixel, ws.ws_ypixel, answers);
}

cell_rows* terminal_display::sheet_rows()
{
    if (!sheet_)
        sheet_ = std::make_unique<terminal_sheet>(*this);
    return sheet_.get();
}

void terminal_display::write_output(const std::string& text) { write_whole(text); }

void terminal_display::prepare_screen()
{
    if (environment_value(surroundings_.environment, "TERM").value_or("dumb") != "dumb")
        write_whole(clear_screen);  // a dumb terminal has no codes to clear with
}

std::optional<outer_cell> terminal_display::tmux_place(int line, int column)
{
    std::optional<outer_cell> origin = ask_pane_origin(surroundings_.environment);
    if (origin) {
        origin->row += line - 1;
        origin->column += column - 1;
    }
    return origin;
}

void terminal_display::show(const frame& picture, const std::string& file_name)
{
    shown_ = &picture;
    shown_name_ = file_name;
    draw();
}

void terminal_display::draw()
{
    const terminal_choice& chosen = choice();
    const terminal_size size = measure();
    const bool styled = chosen.colours != symbol_colours::none;
    const bool kitty = chosen.graphics == terminal_graphics::kitty;
    // What goes through tmux goes wrapped for its passthrough.
    const auto through = [&chosen](const std::string& sequence) {
        return chosen.tmux_wrap ? wrap_sequence(sequence) : sequence;
    };

    picture_layout layout = layout_picture(chosen.graphics, size);
    std::optional<std::string> image = terminal_image(*shown_, colours_, chosen, layout);
    if (image && chosen.tmux_wrap)
        image = image_through_tmux(*image, styled ? tmux_place(1, 1) : std::nullopt);
    if (!image) {
        // A pixel image that cannot be encoded, or too big to pass through tmux: symbols, which any
        // terminal (and tmux itself) shows.
        const terminal_choice symbols{terminal_graphics::symbols, chosen.colours, false};
        layout = layout_picture(symbols.graphics, size);
        image = terminal_image(*shown_, colours_, symbols, layout);
        drawn_ = symbols.graphics;
    } else {
        drawn_ = chosen.graphics;
    }

    // The previous file's kitty image goes with the screen's text.
    std::string out = kitty ? through(kitty_delete(kitty_picture_id())) : "";
    if (styled)
        out += clear_screen;
    out += *image;
    // The name on the line under the picture, wherever the image left the cursor; the terminal's last
    // line stays free, so that the line end at the way out scrolls nothing.
    const std::string name_at = "\033[" + std::to_string(layout.rows + 1) + ";1H";
    const std::string name = name_line(shown_name_, size.columns, styled);
    out += styled ? name_at : "\r\n";
    out += name;
    write_whole(out);
    name_row_ = layout.rows + 1;
    messages_below_ = false;

    // Leaving, by any way (Return, the last file, Ctrl-C or another ending signal, a stop): the cursor
    // goes to the line under the name, where the shell's text follows, and the picture stays as text
    // does; a terminal with kitty graphics keeps it in its scrollback. An interrupt leaves it too: it
    // stops the program, it does not take back what the program showed. Behind tmux, which knows
    // nothing of the images it passed on and would leave one over other text (another window, its
    // own redrawing), the picture goes and the name line stays: the kitty image deleted; for sixels the
    // screen cleared and the name written again, since tmux passes a clear screen on as one that takes
    // the images too, but erases lines as text only.
    std::string farewell;
    if (chosen.tmux_wrap && drawn_ == terminal_graphics::kitty)
        farewell = through(kitty_delete(kitty_picture_id()));
    else if (chosen.tmux_wrap && drawn_ != terminal_graphics::symbols)
        farewell = clear_screen + name_at + name;
    terminal_input::set_farewell(farewell + "\r\n");
}

void terminal_display::message_follows()
{
    if (!shown_ || messages_below_)
        return;
    messages_below_ = true;
    const terminal_choice& chosen = choice();
    // The messages start on the line under the name, and the way out leaves them there under the
    // picture, a kitty image included: the rows a failed run read stay to be seen. Behind tmux a sixel
    // picture's lines are erased now, before the messages, whose lines may scroll the screen: the name
    // line and the messages stay.
    const bool sixels_behind_tmux = chosen.tmux_wrap && drawn_ == terminal_graphics::sixels;
    write_whole((sixels_behind_tmux ? erase_lines_above(name_row_) : "") + "\r\n");
    terminal_input::set_farewell("");
}

int terminal_display::read_key()
{
    return read_key_then([this] {
        if (shown_)
            draw();
    });
}

int terminal_display::read_key_then(const std::function<void()>& on_wake)
{
    const int key = input_.read_key(on_wake);
    return key < 0 ? carriage_return : key;
}

} // namespace planeview
