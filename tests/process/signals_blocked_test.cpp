// A scope's blocked signals: blocked on the thread that made it and no other, the mask it found put
// back at its end (what was blocked before stays so), and a signal sent meanwhile kept pending until
// then.
#include "process/signals_blocked.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <initializer_list>
#include <thread>

#include <pthread.h>

namespace planeview::process {
namespace {

bool blocked_here(int sig)
{
    sigset_t now;
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    return sigismember(&now, sig) == 1;
}

sigset_t set_of(std::initializer_list<int> signals)
{
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : signals)
        sigaddset(&set, sig);
    return set;
}

// Each test starts and ends with the two signals it uses unblocked on the test's thread.
class signals_blocked_scope : public testing::Test {
protected:
    void SetUp() override { pthread_sigmask(SIG_UNBLOCK, &both, nullptr); }
    void TearDown() override { pthread_sigmask(SIG_UNBLOCK, &both, nullptr); }
    const sigset_t both = set_of({SIGUSR1, SIGUSR2});
};

TEST_F(signals_blocked_scope, blocks_the_set_then_puts_back_the_mask_it_found)
{
    {
        const signals_blocked outer(signal_set_of(SIGUSR2));
        EXPECT_TRUE(blocked_here(SIGUSR2));
        {
            const signals_blocked inner(both);
            EXPECT_TRUE(blocked_here(SIGUSR1));
            EXPECT_TRUE(blocked_here(SIGUSR2));
        }
        EXPECT_FALSE(blocked_here(SIGUSR1)) << "the inner scope left SIGUSR1 blocked";
        EXPECT_TRUE(blocked_here(SIGUSR2)) << "the inner scope unblocked what the outer one blocks";
    }
    EXPECT_FALSE(blocked_here(SIGUSR2));
}

volatile std::sig_atomic_t arrivals = 0;
extern "C" void count_arrival(int) { arrivals = arrivals + 1; }

TEST_F(signals_blocked_scope, a_signal_sent_meanwhile_arrives_at_the_end)
{
    struct sigaction counting {}, previous{};
    counting.sa_handler = count_arrival;
    sigemptyset(&counting.sa_mask);
    ASSERT_EQ(0, sigaction(SIGUSR1, &counting, &previous));
    arrivals = 0;
    {
        const signals_blocked held(signal_set_of(SIGUSR1));
        ASSERT_EQ(0, raise(SIGUSR1));
        sigset_t pending;
        sigpending(&pending);
        EXPECT_EQ(1, sigismember(&pending, SIGUSR1));
        EXPECT_EQ(0, arrivals) << "the handler ran inside the scope";
    }
    // A signal unblocked while pending is delivered before pthread_sigmask returns.
    EXPECT_EQ(1, arrivals);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(signals_blocked_scope, another_thread_keeps_its_own_mask)
{
    std::promise<void> made, seen;
    std::future<void> made_future = made.get_future();
    bool blocked_in_scope = false;
    bool restored_after = false;
    std::thread other([&, seen_future = seen.get_future()] {
        {
            const signals_blocked held(signal_set_of(SIGUSR1));
            blocked_in_scope = blocked_here(SIGUSR1);
            made.set_value();
            seen_future.wait();
        }
        restored_after = !blocked_here(SIGUSR1);
    });
    made_future.wait();
    EXPECT_FALSE(blocked_here(SIGUSR1)) << "a scope on another thread blocked this one's signal";
    seen.set_value();
    other.join();
    EXPECT_TRUE(blocked_in_scope);
    EXPECT_TRUE(restored_after);
}

} // namespace
} // namespace planeview::process
