// The headless display: shows nothing and takes its keys from standard input (or, when standard input
// is a picture, from the controlling terminal), so that pictures can be rendered and saved without a
// screen.
#pragma once

#include <memory>

#include "hosts/display.h"

namespace planeview {

class terminal_input;

class none_display final : public display {
public:
    // stdin_is_terminal: read keys in raw mode, one key press at a time, with the terminal raw from
    // now until the display ends, so that keys typed ahead are kept (the factory knows the
    // environment, this class does not).
    // stdin_is_picture: keys from the controlling terminal, in raw mode the same way; without one
    // there are no keys, and every wait goes on as after the space bar.
    explicit none_display(bool stdin_is_terminal, bool stdin_is_picture = false);
    ~none_display() override;
    none_display(const none_display&) = delete;
    none_display& operator=(const none_display&) = delete;

    // Writes nothing.
    void prepare_screen() override {}
    void show(const frame&, const std::string&) override {}
    // From a terminal, the next key press (an escape sequence or a UTF-8 character counts once); from
    // anything else, the next byte. At the end of input, or on a read error, the space bar (32).
    int read_key() override;

private:
    int tty_ = -1;  // the controlling terminal, when opened for the keys
    std::unique_ptr<terminal_input> terminal_;
    bool no_keys_ = false;
};

} // namespace planeview
