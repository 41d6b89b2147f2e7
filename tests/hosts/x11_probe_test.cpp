// The probe of the X server before the window opens: a server that takes the connection and never
// answers is told apart from one that answers and from a display that names nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hosts/x11_probe.h"
#include "tests/support/silent_server.h"

namespace planeview {
namespace {

using namespace std::chrono_literals;
using testing_support::silent_server;

constexpr auto limit = 200ms;

TEST(x11_probe, a_server_that_never_answers_is_silent)
{
    for (const auto kind : {silent_server::kind::tcp, silent_server::kind::abstract, silent_server::kind::file}) {
        const silent_server server(kind);
        if (server.display().empty() && kind == silent_server::kind::file) {
            std::cout << "no socket file case: /tmp/.X11-unix cannot be written here\n";
            continue;
        }
        ASSERT_FALSE(server.display().empty()) << "no free display number for kind " << static_cast<int>(kind);
        EXPECT_EQ(x11_answer::silent, probe_x11_server(server.display(), limit)) << server.display();
        // The screen number and the protocol do not change where it listens.
        EXPECT_EQ(x11_answer::silent, probe_x11_server(server.display() + ".0", limit)) << server.display();
    }
}

// A server on 127.0.0.1 that reads the connection setup and replies with one byte, as a refusal would.
class answering_server {
public:
    answering_server()
    {
        for (int number = 800; number < 900 && display_.empty(); ++number) {
            fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 4) == 0)
                display_ = "127.0.0.1:" + std::to_string(number);
            else
                close(fd_);
        }
        if (display_.empty())
            return;
        replier_ = std::thread([fd = fd_] {
            const int client = accept(fd, nullptr, nullptr);
            if (client < 0)
                return;
            char setup[12];
            if (recv(client, setup, sizeof setup, MSG_WAITALL) == sizeof setup)
                send(client, "", 1, MSG_NOSIGNAL);
            close(client);
        });
    }
    ~answering_server()
    {
        if (display_.empty())
            return;
        shutdown(fd_, SHUT_RDWR);  // ends an accept that got no connection
        replier_.join();
        close(fd_);
    }
    answering_server(const answering_server&) = delete;
    answering_server& operator=(const answering_server&) = delete;
    const std::string& display() const { return display_; }

private:
    int fd_ = -1;
    std::string display_;
    std::thread replier_;
};

TEST(x11_probe, a_server_that_replies_answers)
{
    const answering_server server;
    ASSERT_FALSE(server.display().empty()) << "no free display number";
    EXPECT_EQ(x11_answer::answered, probe_x11_server(server.display(), 5s));
}

TEST(x11_probe, nothing_to_ask_is_unknown)
{
    std::string gone;
    {
        const silent_server server(silent_server::kind::tcp);
        gone = server.display();
    }
    ASSERT_FALSE(gone.empty());
    // Nothing listens any more (refused), or the value names no X display this probe can reach without
    // a name lookup: the window's library decides.
    for (const std::string& display : {gone, std::string(""), std::string("nohost"), std::string(":"),
                                      std::string(":x"), std::string(":0.x"), std::string("host::0"),
                                      std::string("example.invalid:0"), std::string("decnet/x:0"),
                                      std::string(":-0"), std::string(":0.-1"), std::string(":+1")})
        EXPECT_EQ(x11_answer::unknown, probe_x11_server(display, limit)) << '"' << display << '"';
}

TEST(x11_display, parts_of_the_value)
{
    const struct {
        const char* value;
        std::optional<x11_display> parts;
    } cases[] = {
        {":0", x11_display{"", "", 0, -1}},
        {"unix:12.1", x11_display{"", "unix", 12, 1}},
        {"tcp/127.0.0.1:7", x11_display{"tcp", "127.0.0.1", 7, -1}},
        {"[::1]:5.0", x11_display{"", "[::1]", 5, 0}},
        // Digits only: no sign, nothing after them.
        {":-0", std::nullopt},
        {":0.-1", std::nullopt},
        {":1 ", std::nullopt},
        {":", std::nullopt},
        {"host::0", std::nullopt},
        {":99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.parts, parse_display(c.value)) << c.value;
}

} // namespace
} // namespace planeview
