// The window's handler of X errors, fed hand-made errors (no X server needed): only BadWindow on
// X_SendEvent to the window that is ending passes; every other error reaches the handler that was there
// before it.
#include <gtest/gtest.h>

#include <vector>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include "hosts/x11_wakeup_errors.h"
#include "tests/hosts/case_name.h"

namespace {

constexpr XID ending = 0x400002;
constexpr XID other = 0x400007;

// What the handler under test passed to record, in order; shared by all rows and so emptied before
// each.
std::vector<XErrorEvent> handed_on;

// Stands in for the handler that was there before, and keeps a copy because the error belongs to
// the caller.
int record(Display*, XErrorEvent* error)
{
    handed_on.push_back(*error);
    return 0;
}

struct error_case {
    const char* what;
    unsigned char error_code;
    unsigned char request_code;
    XID resource;
    bool window_ending;  // x11_window_ending(ending) called before the error
    bool passes;
};

void PrintTo(const error_case& c, std::ostream* os) { *os << c.what; }

class x11_wakeup_errors : public testing::TestWithParam<error_case> {
protected:
    // The handler in place, over record; the ending window reset.
    static void SetUpTestSuite()
    {
        // Must come before the install, so that record is the earlier handler that errors are
        // handed on to.
        XSetErrorHandler(record);
        planeview::install_x11_wakeup_error_handler();
        // Xlib returns the current handler only when another is set, so it is swapped out to be
        // read and put back on the next line.
        handler_ = XSetErrorHandler(nullptr);
        XSetErrorHandler(handler_);
    }
    void SetUp() override
    {
        handed_on.clear();
        // The ending window outlives a test, so one row's window would otherwise leak into the
        // next. The row with resource 0 checks that this reset value does not itself match an
        // error.
        planeview::x11_window_ending(0);
    }
    static XErrorHandler handler_;
};

XErrorHandler x11_wakeup_errors::handler_ = nullptr;

TEST_P(x11_wakeup_errors, pass_only_the_late_wakeup)
{
    const error_case& c = GetParam();
    // If record were still in place, the call below would reach it directly and the rows that
    // expect an error handed on would pass without testing anything.
    ASSERT_NE(handler_, record) << "the handler was not put in place";
    if (c.window_ending)
        planeview::x11_window_ending(ending);
    XErrorEvent error{};
    error.error_code = c.error_code;
    error.request_code = c.request_code;
    error.resourceid = c.resource;
    handler_(nullptr, &error);
    if (c.passes) {
        EXPECT_TRUE(handed_on.empty());
    } else {
        // Stops the test here when nothing was handed on, before handed_on[0] is read.
        ASSERT_EQ(1u, handed_on.size());
        EXPECT_EQ(c.error_code, handed_on[0].error_code);
        EXPECT_EQ(c.request_code, handed_on[0].request_code);
        EXPECT_EQ(c.resource, handed_on[0].resourceid);
    }
}

// Each failing row changes one condition of the first: the window not yet ending, another window,
// another request or another error code.
INSTANTIATE_TEST_SUITE_P(
    errors, x11_wakeup_errors,
    testing::Values(error_case{"wake-up to the ending window", BadWindow, X_SendEvent, ending, true, true},
                    error_case{"wake-up before the window ends", BadWindow, X_SendEvent, ending, false, false},
                    error_case{"send to another window", BadWindow, X_SendEvent, other, true, false},
                    error_case{"another request on the ending window", BadWindow, X_MapWindow, ending, true, false},
                    error_case{"another error of the send", BadValue, X_SendEvent, ending, true, false},
                    error_case{"no window ever ending, resource 0", BadWindow, X_SendEvent, 0, false, false}),
    [](const testing::TestParamInfo<error_case>& info) { return case_name(info.param.what); });

} // namespace
