// The terminal as the screen: each picture inline in the best graphics the terminal has (kitty graphics
// protocol, DEC sixels, iTerm2 inline images, else Unicode block symbols through libchafa), keys read
// from the controlling terminal in raw mode, one key press at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/cell_rows.h"
#include "hosts/display.h"
#include "hosts/terminal/terminal_choice.h"
#include "hosts/terminal/terminal_layout.h"
#include "hosts/terminal/terminal_query.h"
#include "hosts/terminal/tmux_passthrough.h"
#include "keyboard/terminal_input.h"
#include "machine/frame.h"
#include "process/unique_fd.h"

namespace planeview {

class terminal_display final : public display {
public:
    // What the display is told of its surroundings.
    struct setup {
        std::vector<std::string> environment;  // "NAME=value" entries
        std::optional<tmux_facts> tmux;        // when inside tmux and it answered
        std::optional<terminal_graphics> forced;
    };

    // Takes the environment it is handed ("NAME=value" entries: the host's, as main found it), asks tmux
    // when that shows it inside tmux, opens the controlling terminal for keys and its size, and asks the
    // terminal what it can do. nullptr, with a one-line reason in error, on failure.
    static std::unique_ptr<terminal_display> open(std::vector<std::string> environment, palette colours,
                                                  std::optional<terminal_graphics> forced, std::string& error);

    // tty: the controlling terminal, owned from now on; raw from now until the display ends, and asked
    // at once (when worth asking). Redraws on SIGWINCH, and after a stop, while the display lives.
    terminal_display(palette colours, setup surroundings, int tty);
    ~terminal_display() override;
    terminal_display(const terminal_display&) = delete;
    terminal_display& operator=(const terminal_display&) = delete;

    // Clears the terminal and puts the cursor at the top left.
    void prepare_screen() override;
    // Draws picture from the top left and its file's name on the line below it, the cursor left there.
    void show(const frame& picture, const std::string& file_name) override;
    // One key press from the terminal (Enter gives 13; an escape sequence or a UTF-8 character counts
    // once; a line feed, as Return typed before raw mode arrives, gives 13 too); redraws the picture
    // when the terminal is resized or continued meanwhile. The end of the terminal's input counts as
    // carriage return.
    int read_key() override;
    // The same, with on_wake run after a resize or a continue instead of drawing the picture again.
    int read_key_then(const std::function<void()>& on_wake);
    // Ends the name line: the messages go under the picture and stay there after the program.
    void message_follows() override;
    bool shares_screen_with_messages() const override { return true; }
    // Rows of a contact sheet's cells (hosts/terminal/terminal_sheet.h), made at the first call.
    cell_rows* sheet_rows() override;
    // The terminal's size now.
    terminal_size current_size() { return measure(); }
    // Text for the terminal, written whole with the ending and stopping signals held back.
    static void write_output(const std::string& text);
    // What leaves the terminal clean at the end (keyboard/terminal_input.h).
    static void set_farewell(const std::string& bytes) { terminal_input::set_farewell(bytes); }

    // Through tmux: the cell of the terminal tmux runs in at line and column (from 1) of this program's
    // pane, from tmux's answer now; nothing when tmux does not say.
    std::optional<outer_cell> tmux_place(int line, int column);

    // The graphics in use, settled by the first call (which waits for the terminal's answers).
    const terminal_choice& choice();

private:
    terminal_size measure();
    void draw();

    palette colours_;
    setup surroundings_;
    process::unique_fd tty_;  // closed after everything that uses it is gone
    terminal_input input_;
    std::optional<terminal_query> query_;
    std::optional<terminal_choice> choice_;
    const frame* shown_ = nullptr;  // the caller's, drawn again on a resize or a continue (display::show)
    std::string shown_name_;
    terminal_graphics drawn_ = terminal_graphics::symbols;  // what that picture was drawn in
    int name_row_ = 1;             // the line of the name under the picture shown
    bool messages_below_ = false;  // messages were written under that picture
    std::unique_ptr<cell_rows> sheet_;
};

} // namespace planeview
