// Waiting with a bound for a condition that another process or thread brings about.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// Polls condition every interval for up to seconds; whether it came true.
bool eventually(const std::function<bool()>& condition, double seconds,
                std::chrono::milliseconds interval = std::chrono::milliseconds(10));

} // namespace testing_support
