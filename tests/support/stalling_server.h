// A server on a socket file that takes every connection, writes its first bytes (none at all, or part
// of a reply) and then says nothing more: a stopped or hung display server, compositor or tmux.
#pragma once

#include <string>
#include <thread>

namespace testing_support {

class stalling_server {
public:
    // Listens on a new socket file, at path or else in a directory of its own (path() is empty when it
    // cannot: path is taken already), and writes first_bytes on each connection it takes.
    explicit stalling_server(std::string first_bytes, const std::string& path = "");
    ~stalling_server();
    stalling_server(const stalling_server&) = delete;
    stalling_server& operator=(const stalling_server&) = delete;

    const std::string& path() const { return path_; }
    const std::string& directory() const { return directory_; }

private:
    void serve();

    std::string first_bytes_;
    std::string directory_;
    std::string path_;
    int fd_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace testing_support
