// The headless display: shows nothing and takes its keys from standard input, so that pictures can be
// rendered and saved without a screen.
#pragma once

#include "display.h"

namespace planeview {

class none_display final : public display {
public:
    // stdin_is_terminal: read keys in raw mode (the factory knows the environment, this class does not).
    explicit none_display(bool stdin_is_terminal) : stdin_is_terminal_(stdin_is_terminal) {}

    // Writes nothing.
    void prepare_screen() override {}
    void show(const frame&, const std::string&) override {}
    // The next byte of standard input; at its end, or on a read error, the space bar (32).
    int read_key() override;

private:
    bool stdin_is_terminal_;
};

} // namespace planeview
