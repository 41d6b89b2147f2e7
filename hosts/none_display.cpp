/*
 * Picks the key source once, at construction: the controlling terminal, standard input as a
 * terminal, or standard input as plain bytes. read_key then follows that choice and turns a failed
 * read into the space bar.
 */
#include "hosts/none_display.h"

#include <fcntl.h>
#include <unistd.h>

#include "keyboard/terminal_input.h"

namespace planeview {

none_display::none_display(bool stdin_is_terminal, bool stdin_is_picture)
{
    if (stdin_is_picture) {
        tty_ = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
        no_keys_ = tty_ < 0;
        if (tty_ >= 0)
            terminal_ = std::make_unique<terminal_input>(tty_, false);
    } else if (stdin_is_terminal) {
        terminal_ = std::make_unique<terminal_input>(STDIN_FILENO, false);
    }
}

none_display::~none_display()
{
    // The reader works on tty_, so it has to go while the descriptor is still open.
    terminal_.reset();  // leaves raw mode first
    if (tty_ >= 0)
        ::close(tty_);
}

int none_display::read_key()
{
    if (no_keys_)
        return space_bar;
    const int key = terminal_ ? terminal_->read_key({}) : read_byte(STDIN_FILENO);
    return key < 0 ? space_bar : key;
}

} // namespace planeview
