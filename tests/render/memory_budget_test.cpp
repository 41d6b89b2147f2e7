// The budget that threads share for photos held whole: a part that does not fit waits for the parts
// before it, parts are granted in the order asked for, and one larger than the budget goes alone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "render/memory_budget.h"

namespace planeview {
namespace {

// How long a thread is waited for.
constexpr std::chrono::seconds bound(5);

// Polls until condition holds, for up to the bound.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Takes bytes of budget on another thread and holds them until release is set.
std::future<void> hold_on_thread(memory_budget& budget, std::size_t bytes, const std::shared_future<void>& release)
{
    return std::async(std::launch::async, [&budget, bytes, release] {
        const memory_budget::share share(budget, bytes);
        release.wait();
    });
}

TEST(memory_budget, a_part_that_does_not_fit_waits_for_the_parts_held)
{
    memory_budget budget(256);
    std::future<void> second;  // declared first, so that a failed check frees what it waits for first
    std::optional<memory_budget::share> first;
    first.emplace(budget, 200);
    std::promise<void> release;
    second = hold_on_thread(budget, 100, release.get_future().share());
    ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
    EXPECT_EQ(200U, budget.held());
    first.reset();
    ASSERT_TRUE(eventually([&] { return budget.held() == 100; })) << "the waiting part was not granted";
    release.set_value();
    ASSERT_EQ(std::future_status::ready, second.wait_for(bound));
    EXPECT_EQ(0U, budget.held());
}

TEST(memory_budget, parts_are_granted_in_the_order_asked_for)
{
    // A small part that would fit does not pass a large one that waits before it.
    memory_budget budget(256);
    std::future<void> large;
    std::future<void> small;
    std::optional<memory_budget::share> first;
    first.emplace(budget, 200);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    large = hold_on_thread(budget, 150, released);
    ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
    small = hold_on_thread(budget, 10, released);
    ASSERT_TRUE(eventually([&] { return budget.waiting() == 2; }));
    EXPECT_EQ(200U, budget.held());
    first.reset();
    ASSERT_TRUE(eventually([&] { return budget.held() == 160 && budget.waiting() == 0; }));
    release.set_value();
    ASSERT_EQ(std::future_status::ready, large.wait_for(bound));
    ASSERT_EQ(std::future_status::ready, small.wait_for(bound));
}

TEST(memory_budget, a_part_larger_than_the_budget_is_granted_alone)
{
    memory_budget budget(256);
    {
        const memory_budget::share huge(budget, 1000);
        EXPECT_EQ(1000U, budget.held());
    }
    std::future<void> huge;
    std::optional<memory_budget::share> small;
    small.emplace(budget, 1);
    std::promise<void> release;
    huge = hold_on_thread(budget, 1000, release.get_future().share());
    ASSERT_TRUE(eventually([&] { return budget.waiting() == 1; }));
    small.reset();
    ASSERT_TRUE(eventually([&] { return budget.held() == 1000; }));
    release.set_value();
    ASSERT_EQ(std::future_status::ready, huge.wait_for(bound));
}

} // namespace
} // namespace planeview
