// Opening the output of a conversion without ever emptying its input.
#pragma once

namespace convert {

enum class open_status { opened, failed, same_as_input };

struct output_file {
    open_status status;
    int fd;  // valid when opened
};

// Opens path for writing, created if missing. When it names the same regular file as input_fd (same
// device and inode, whatever the path), it is refused before anything is truncated; otherwise a regular
// file is emptied. Devices and pipes are opened as they are.
output_file open_output(const char* path, int input_fd);

} // namespace convert
