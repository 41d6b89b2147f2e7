// A socket where an X server would listen that takes connections and never says a word: a stopped
// server, a dead tunnel.
#pragma once

#include <string>

namespace testing_support {

class silent_server {
public:
    enum class kind { tcp, abstract, file };

    // Listens on the first free display number of its kind; display() is empty when none was free (or,
    // for a file, /tmp/.X11-unix cannot be written).
    explicit silent_server(kind k);
    ~silent_server();
    silent_server(const silent_server&) = delete;
    silent_server& operator=(const silent_server&) = delete;

    // The DISPLAY that names it: "127.0.0.1:N" or ":N".
    const std::string& display() const { return display_; }

private:
    int fd_ = -1;
    std::string display_;
    std::string file_;  // the socket file to remove, when there is one
};

} // namespace testing_support
