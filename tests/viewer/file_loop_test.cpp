// The file loop against a display that records what it is asked to do: a run that ends by a failure
// holds the last screen only when a picture is on it, and a normal end never holds it; the messages of
// a failure come after the picture, once the display has made room for them below it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/viewer/worked_pictures.h"
#include "viewer/file_loop.h"

namespace planeview {
namespace {

using testing_support::temp_dir;
using testing_support::write_file;

class recording_display final : public display {
public:
    explicit recording_display(std::string keys) : keys_(std::move(keys)) {}

    void prepare_screen() override { calls.emplace_back("prepare"); }
    // The screen's own output shares standard output with the messages: marked there too.
    void show(const frame&, const std::string& file_name) override
    {
        calls.push_back("show " + file_name.substr(file_name.rfind('/') + 1));
        std::fputs("[picture]", stdout);
    }
    void message_follows() override
    {
        calls.emplace_back("below");
        std::fputs("[below]", stdout);
    }
    int read_key() override
    {
        calls.emplace_back("key");
        return next_ < keys_.size() ? static_cast<unsigned char>(keys_[next_++]) : ' ';
    }
    void hold_last_screen() override { calls.emplace_back("hold"); }

    std::vector<std::string> calls;

private:
    std::string keys_;
    std::size_t next_ = 0;
};

struct loop_case {
    const char* what;
    std::vector<std::string> files;  // full.raw, short.raw, or a name that does not exist
    std::string keys;
    bool snapshots_blocked;  // snapshots go into a path that is a file: every save fails
    exit_status status;
    std::string out;
    std::vector<std::string> calls;
};

void PrintTo(const loop_case& c, std::ostream* os) { *os << c.what; }

const std::string open_failure = "cant open inputfile--exiting!!\n\n";
const std::string short_row = "ERR found\n\n";

class file_loop : public testing::TestWithParam<loop_case> {};

TEST_P(file_loop, holds_the_screen_after_a_failure_with_a_picture)
{
    const loop_case& c = GetParam();
    const temp_dir dir;
    write_file(dir / "full.raw", worked::uniform_raw(128));
    write_file(dir / "short.raw", worked::uniform_raw(255, 100));
    write_file(dir / "blocker", "");
    std::vector<std::string> paths{"planeview"};
    for (const std::string& file : c.files)
        paths.push_back(dir / file);
    std::vector<char*> names;
    for (std::string& p : paths)
        names.push_back(p.data());

    std::optional<snapshot_writer> snapshots;
    if (c.snapshots_blocked)
        snapshots.emplace(dir / "blocker", palette::gray);
    static emulated_screen machine;
    frame picture;
    recording_display screen(c.keys);
    testing::internal::CaptureStdout();
    const exit_status status = show_files(static_cast<int>(names.size()), names.data(), screen, machine, picture,
                                          snapshots ? &*snapshots : nullptr);
    EXPECT_EQ(c.out, testing::internal::GetCapturedStdout());
    EXPECT_EQ(c.status, status);
    EXPECT_EQ(c.calls, screen.calls);
}

INSTANTIATE_TEST_SUITE_P(
    ends, file_loop,
    testing::Values(
        loop_case{"Return ends at once", {"full.raw", "full.raw"}, "\r", false, exit_status::success, "[picture]",
                  {"show full.raw", "key"}},
        loop_case{"names running out end at once", {"full.raw", "full.raw"}, "  ", false,
                  exit_status::success, "[picture][picture]", {"show full.raw", "key", "show full.raw", "key"}},
        loop_case{"short file holds its rows", {"short.raw", "full.raw"}, "", false, exit_status::failure,
                  "[picture][below]" + short_row, {"show short.raw", "below", "hold"}},
        loop_case{"short file after a key", {"full.raw", "short.raw"}, "x", false, exit_status::failure,
                  "[picture][picture][below]" + short_row, {"show full.raw", "key", "show short.raw", "below", "hold"}},
        loop_case{"missing file holds the picture before", {"full.raw", "missing.raw", "full.raw"}, " ",
                  false, exit_status::failure, "[picture][below]" + open_failure,
                  {"show full.raw", "key", "below", "hold"}},
        loop_case{"missing first file has nothing to hold", {"missing.raw", "full.raw"}, "", false,
                  exit_status::failure, open_failure, {}},
        loop_case{"failed first snapshot has nothing to hold", {"full.raw"}, "", true,
                  exit_status::failure, "", {}}),
    [](const testing::TestParamInfo<loop_case>& info) {
        std::string name;
        for (const char* ch = info.param.what; *ch; ++ch)
            name += std::isalnum(static_cast<unsigned char>(*ch)) ? *ch : '_';
        return name;
    });

} // namespace
} // namespace planeview
