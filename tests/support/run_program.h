// Runs a built program as a child process, as a user would, and captures what it says.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct program_result {
    int status = -1;      // exit status, or -1 when the program did not exit normally
    int signal = 0;       // the signal that ended it, or 0
    std::string out;      // standard output
    std::string err;      // standard error
};

// Starts args[0] with args, standard input from stdin_path (default /dev/null), in the working
// directory cwd (default: unchanged), and waits for it.
program_result run_program(const std::vector<std::string>& args, const std::string& stdin_path = "/dev/null",
                           const std::string& cwd = "");

// Whole-file helpers for fixtures.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// The names in a directory, sorted; none when it does not exist.
std::vector<std::string> sorted_names(const std::string& directory);

// A fresh directory under the system's temporary directory, removed with everything in it at the end.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace testing_support
