// Asking the terminal: the answers taken out of what it sends, and the query against a pseudo-terminal
// that answers (in pieces, with keys typed around) or stays silent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "hosts/terminal/terminal_query.h"
#include "keyboard/key_parser.h"
#include "tests/hosts/case_name.h"
#include "tests/support/eventually.h"
#include "tests/support/read_within.h"
#include "tests/support/reader_wait.h"

using namespace planeview;

namespace {

// What real terminals answered to the query (kitty query, CSI 16 t, CSI 14 t, CSI c).
const std::string vt340_xterm = "\033[?63;1;2;4;6;9;15;16;22;28c";
const std::string plain_xterm = "\033[?64;1;2;6;9;15;16;17;18;21;22;28c";
const std::string mlterm = "\033[6;22;10t\033[4;528;800t\033[?63;1;2;3;4;6;7;15;18;22;29c";
const std::string kitty = "\033_Gi=31;OK\033\\\033[6;20;9t\033[4;400;639t\033[?62;c";

struct answer_case {
    const char* what;
    std::string sent;
    terminal_answers expected;
    std::string left;  // what stays for the key wait
};

void PrintTo(const answer_case& c, std::ostream* os) { *os << c.what; }

terminal_answers answers_of(bool answered, bool kitty_ok, bool sixels, int cw = 0, int ch = 0, int aw = 0, int ah = 0)
{
    terminal_answers a;
    a.answered = answered;
    a.kitty = kitty_ok;
    a.sixels = sixels;
    a.cell_width = cw;
    a.cell_height = ch;
    a.area_width = aw;
    a.area_height = ah;
    return a;
}

class answer_parsing : public testing::TestWithParam<answer_case> {};

TEST_P(answer_parsing, takes_the_answers_and_leaves_the_keys)
{
    const answer_case& c = GetParam();
    std::string pending = c.sent;
    terminal_answers got;
    EXPECT_EQ(c.expected.answered, take_answers(pending, got));
    EXPECT_EQ(c.expected, got);
    EXPECT_EQ(c.left, pending);
}

// The same, with the bytes arriving one at a time.
TEST_P(answer_parsing, answers_split_across_reads_count_the_same)
{
    const answer_case& c = GetParam();
    std::string pending;
    terminal_answers got;
    for (const char byte : c.sent) {
        pending += byte;
        take_answers(pending, got);
    }
    EXPECT_EQ(c.expected, got);
    EXPECT_EQ(c.left, pending);
}

INSTANTIATE_TEST_SUITE_P(
    terminals, answer_parsing,
    testing::Values(
        answer_case{"xterm -ti vt340: sixels", vt340_xterm, answers_of(true, false, true), ""},
        answer_case{"plain xterm", plain_xterm, answers_of(true, false, false), ""},
        answer_case{"attributes 14 and 42 are no sixels", "\033[?62;14;42c", answers_of(true, false, false), ""},
        answer_case{"the class 4 is no sixels", "\033[?4;6c", answers_of(true, false, false), ""},
        answer_case{"mlterm: cell and area", mlterm, answers_of(true, false, true, 10, 22, 800, 528), ""},
        answer_case{"kitty", kitty, answers_of(true, true, false, 9, 20, 639, 400), ""},
        answer_case{"kitty graphics refused",
                    "\033_Gi=31;ENOTSUPPORTED:no graphics here\033\\\033[?62;c", answers_of(true, false, false), ""},
        answer_case{"another image's answer is not ours", "\033_Gi=7;OK\033\\\033[?62;c",
                    answers_of(true, false, false), "\033_Gi=7;OK\033\\"},
        answer_case{"no answer yet", "", answers_of(false, false, false), ""},
        answer_case{"only part of the attributes", "\033[?63;1;2;4", answers_of(false, false, false), "\033[?63;1;2;4"},
        answer_case{"keys typed around the answers", " \033[A" + kitty + "x\r",
                    answers_of(true, true, false, 9, 20, 639, 400), " \033[Ax\r"},
        // The kitty string's start, a size report inside it, the string's end: the report counts
        // on its own and the string after it, whether the end came with the rest or later.
        answer_case{"an answer inside a string that had not ended", "\033_Gi=31;\033[6;13;6tOK\033\\\033[?64c",
                    answers_of(true, true, false, 6, 13), ""},
        answer_case{"Escape right before an answer", "\033" + vt340_xterm, answers_of(true, false, true), "\033"},
        answer_case{"keys after the sentinel stay", plain_xterm + "\033[6;20;9t", answers_of(true, false, false),
                    "\033[6;20;9t"}),
    [](const testing::TestParamInfo<answer_case>& info) { return case_name(info.param.what); });

TEST(query_text, asks_kitty_first_and_device_attributes_last)
{
    EXPECT_EQ("\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[c", query_text(false, false));
    EXPECT_EQ("\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[16t\033[14t\033[c", query_text(true, false));
    // Through tmux, each piece on its own, so that the outer terminal answers every one.
    EXPECT_EQ("\033Ptmux;\033\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\033\\\033\\\033Ptmux;\033\033[c\033\\",
              query_text(false, true));
}

// A pseudo-terminal whose master side plays the terminal.
class answering_pty : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, openpty(&master, &slave, nullptr, nullptr, nullptr)); }
    void TearDown() override
    {
        close(master);
        close(slave);
    }
    // Reads what the program sent, until length bytes have come or for up to a second.
    std::string sent(std::size_t length) const
    {
        return testing_support::read_within(master, length, std::chrono::seconds(1));
    }
    void type(const std::string& bytes) const
    {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master, bytes.data(), bytes.size()));
    }
    int master = -1;
    int slave = -1;
};

TEST_F(answering_pty, answers_in_pieces_with_keys_typed_before_and_during)
{
    terminal_input input(slave, false);
    ASSERT_TRUE(input.raw());
    type(" ");  // typed before the query
    terminal_query query(slave, true, false);
    const testing_support::watched_reader reader(testing_support::current_thread(), slave);
    std::thread terminal([this, reader] {
        const std::string asked = query_text(true, false);
        if (sent(asked.size()) != asked)
            return;
        // Pieces that end inside answers, each once the one before is read; an arrow typed between
        // two of them.
        for (const std::string& piece :
             {mlterm.substr(0, 5), mlterm.substr(5, 5) + "\033[C" + mlterm.substr(10, 20), mlterm.substr(30) + "\r"})
            EXPECT_TRUE(reader.type_and_await_taken([&] { type(piece); }, 10)) << "not read: " << piece;
    });
    const terminal_answers& got = query.answers(input);
    terminal.join();
    EXPECT_EQ(answers_of(true, false, true, 10, 22, 800, 528), got);
    // The keys are all there, in order, and the answers are not among them.
    EXPECT_EQ(32, input.read_key({}));
    EXPECT_EQ(other_key, input.read_key({}));  // the arrow typed between two answers
    EXPECT_EQ(13, input.read_key({}));
}

// The answers are first needed after the patience is over (the first picture's input came late): those
// that came at once and waited unread still count, and the keys typed after them stay.
TEST_F(answering_pty, answers_that_came_in_time_count_when_needed_late)
{
    terminal_input input(slave, false);
    ASSERT_TRUE(input.raw());
    terminal_query query(slave, false, false);
    const auto asked = std::chrono::steady_clock::now();  // after the query, whose patience starts with it
    const std::string query_seen = sent(query_text(false, false).size());
    ASSERT_EQ(query_text(false, false), query_seen);
    const std::string typed = vt340_xterm + "q";
    type(typed);
    // Until the answer has reached the terminal's input, and the patience is over.
    ASSERT_TRUE(testing_support::eventually(
        [this, &typed] {
            int queued = 0;
            return ioctl(slave, FIONREAD, &queued) == 0 && queued == static_cast<int>(typed.size());
        },
        10, std::chrono::milliseconds(1)));
    std::this_thread::sleep_until(asked + terminal_query::patience);
    EXPECT_EQ(answers_of(true, false, true), query.answers(input));
    EXPECT_EQ('q', input.read_key({}));
}

TEST_F(answering_pty, a_silent_terminal_costs_the_patience_once_and_never_hangs)
{
    terminal_input input(slave, false);
    const auto start = std::chrono::steady_clock::now();  // before the query, whose patience starts with it
    terminal_query query(slave, false, false);
    EXPECT_FALSE(query.answers(input).answered);
    EXPECT_FALSE(query.answers(input).answered);  // asked once: the second call does not wait
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, terminal_query::patience);
    EXPECT_LT(waited, std::chrono::seconds(2));
    // A late answer is no key.
    type(plain_xterm + "q");
    EXPECT_EQ('q', input.read_key({}));
}

} // namespace
