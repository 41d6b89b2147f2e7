#include "hosts/none_display.h"

#include <unistd.h>

#include "keyboard/terminal_input.h"

namespace planeview {

none_display::none_display(bool stdin_is_terminal)
{
    if (stdin_is_terminal)
        terminal_ = std::make_unique<terminal_input>(STDIN_FILENO, false);
}

none_display::~none_display() = default;

int none_display::read_key()
{
    const int key = terminal_ ? terminal_->read_key({}) : read_byte(STDIN_FILENO);
    return key < 0 ? space_bar : key;
}

} // namespace planeview
