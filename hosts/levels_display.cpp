// The example display: each picture as 225 lines of 640 digits, its levels, under a line with its file
// name; keys from standard input, a byte a key, whose end counts as the space bar. It shows how little
// a display needs: one final class, its row, and a block in hosts/CMakeLists.txt.
#include <cstdio>
#include <unistd.h>

#include "hosts/display_table.h"
#include "keyboard/terminal_input.h"

namespace planeview {

namespace {

class levels_display final : public display {
public:
    void prepare_screen() override {}
    void show(const frame& picture, const std::string& file_name) override
    {
        std::string text = file_name + "\n";
        for (int y = 0; y < frame::height; ++y) {
            for (int x = 0; x < frame::width; ++x)
                text += static_cast<char>('0' + picture.level(x, y));
            text += '\n';
        }
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
    int read_key() override
    {
        const int key = read_byte(STDIN_FILENO);
        return key < 0 ? space_bar : key;
    }
};

bool never(const host_facts&) { return false; }

std::unique_ptr<display> open_levels(const display_options&, const host_facts&, std::string&)
{
    return std::make_unique<levels_display>();
}

} // namespace

const display_entry& levels_display_row()
{
    static const display_entry row{"levels", true, "the levels as digits on standard output (an example)", never,
                                   open_levels};
    return row;
}

} // namespace planeview
