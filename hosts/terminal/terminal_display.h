// The terminal as the screen: each picture inline through libchafa in the best graphics the terminal
// has (kitty graphics protocol, DEC sixels, iTerm2 inline images, else Unicode block symbols), keys read
// from the controlling terminal in raw mode.
#pragma once

#include <memory>
#include <string>

#include "display.h"
#include "frame.h"
#include "terminal_plan.h"

namespace planeview {

class terminal_display final : public display {
public:
    // Setup: reads the environment (and asks tmux when inside it) to choose the graphics, and opens the
    // controlling terminal for keys and its size. nullptr, with a one-line reason in error, on failure.
    static std::unique_ptr<terminal_display> open(palette colours, std::string& error);

    // tty: the controlling terminal, owned from now on. Redraws on SIGWINCH while the display lives.
    terminal_display(palette colours, const terminal_choice& choice, int tty);
    ~terminal_display() override;
    terminal_display(const terminal_display&) = delete;
    terminal_display& operator=(const terminal_display&) = delete;

    // Clears the terminal and puts the cursor at the top left.
    void prepare_screen() override;
    // Draws picture from the top left, the cursor left on the line below it.
    void show(const frame& picture, const std::string& file_name) override;
    // One byte from the terminal in raw mode without echo (Enter gives 13); redraws the picture when the
    // terminal is resized meanwhile. The end of the terminal's input counts as carriage return.
    int read_key() override;

private:
    terminal_size measure() const;
    void draw();

    palette colours_;
    terminal_choice choice_;
    int tty_;
    std::unique_ptr<frame> shown_;
};

} // namespace planeview
