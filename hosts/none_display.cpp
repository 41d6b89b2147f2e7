#include "none_display.h"

#include <unistd.h>

#include "raw_keyboard.h"

namespace planeview {

int none_display::read_key()
{
    const int key = stdin_is_terminal_ ? read_raw_key(STDIN_FILENO) : read_byte(STDIN_FILENO);
    return key < 0 ? space_bar : key;
}

} // namespace planeview
