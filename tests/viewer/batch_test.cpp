// The built program's batch options: --batch and --jobs, --no-limit, --replace and --tall, with the
// snapshots they write and what they say.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "snapshot/snapshot_writer.h"
#include "tests/faults/child.h"
#include "tests/viewer/program_fixture.h"
#include "viewer/batch.h"
#include "viewer/batch_test_hook.h"

namespace planeview {
namespace {

namespace fs = std::filesystem;

class batch : public program {
protected:
    // --display=none --save=out, the options, then the names.
    program_result view_with(const std::vector<std::string>& options, const std::vector<std::string>& names)
    {
        std::vector<std::string> args{PLANEVIEW_PATH, "--display=none", "--save=" + path("out")};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), names.begin(), names.end());
        return run(args);
    }

    // --batch --save=out (when save), the options, then the names.
    program_result batch_run(const std::vector<std::string>& options, const std::vector<std::string>& names,
                             bool save = true)
    {
        std::vector<std::string> args{PLANEVIEW_PATH, "--batch"};
        // With no --save the batch only checks its files, and its summary says so.
        if (save)
            args.push_back("--save=" + path("out"));
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), names.begin(), names.end());
        return run(args);
    }

    // run_batch over names with jobs, saving into out when save, in a child process with the test's
    // hook in place, its standard error into the file err; how it ended, or none when it outlived the
    // bound and was killed. As in the program, which catches nothing around the batch, what leaves
    // run_batch ends the child.
    std::optional<faults::ending> batch_in_child(std::vector<char*>& names, int jobs, bool save,
                                                 void (*hook)(batch_step, const char*))
    {
        const std::string err = path("err");
        const auto run_in_child = [&]() noexcept {
            if (!freopen(err.c_str(), "w", stderr))
                _exit(127);
            batch_test_hook = hook;
            std::optional<snapshot_writer> writer;
            batch_settings settings;
            settings.jobs = jobs;
            if (save)
                settings.snapshots = &writer.emplace(path("out"), palette::gray);
            const exit_status status = run_batch(names, settings);
            std::fflush(stderr);
            _exit(static_cast<int>(status));
        };
        const pid_t pid = fork();
        if (pid == 0)
            run_in_child();
        if (pid < 0)
            return std::nullopt;
        return faults::wait_for(pid, 30);
    }

    // Every snapshot's bytes, by name.
    std::vector<std::pair<std::string, std::string>> snapshot_bytes() const
    {
        // Names and bytes are kept together so that one == between two runs compares the set of
        // files, their order and their contents.
        std::vector<std::pair<std::string, std::string>> all;
        for (const std::string& name : snapshots())
            all.emplace_back(name, read_file(path("out/" + name)));
        return all;
    }
};

// planeview: NAME: WHAT, as the program writes it.
std::string line(const std::string& name, const std::string& what) { return "planeview: " + name + ": " + what + "\n"; }

TEST_F(batch, no_limit_takes_every_name_and_every_match)
{
    fs::create_directory(path("pics"));
    std::vector<std::string> names;
    std::vector<std::string> expected;
    for (int i = 0; i < 25; ++i) {
        // From 100 to 124 each number has three digits, so name order is number order; counting
        // from 0, p10 would come before p2 and expected would not line up with the listing.
        names.push_back(path("pics/" + worked::numbered("p", 100 + i, ".raw")));
        write_file(names.back(), worked::uniform_raw(i * 10));
        expected.push_back(worked::numbered("p", 100 + i, ".png"));
    }
    // The same 25 files are given twice, first name by name and then as one pattern, and both must
    // lead to the same snapshots.
    for (const auto& given : {names, std::vector<std::string>{path("pics/*.raw")}}) {
        // Snapshots left from the first pass would be kept, and the second pass would then write
        // names such as p100-2.png.
        fs::remove_all(path("out"));
        const program_result r = view_with({"--no-limit"}, given);
        EXPECT_EQ(0, r.status) << r.out << r.err;
        EXPECT_EQ("", r.out);
        EXPECT_EQ("", r.err);
        EXPECT_EQ(expected, snapshots());
    }
    // Without it, as before: 19 files and the warning.
    fs::remove_all(path("out"));
    // The limit is a table of 20 entries with the program's own name in the first, which leaves 19
    // for files.
    const program_result limited = view_with({}, names);
    EXPECT_EQ(std::string(too_many) + "planeview: 25 names, the first 19 taken (--batch or --no-limit takes all)\n",
              limited.err);
    EXPECT_EQ(19u, snapshots().size());
}

TEST_F(batch, replace_writes_over_the_snapshot_of_an_earlier_run)
{
    write_file(path("a.raw"), worked::uniform_raw(255));
    fs::create_directory(path("out"));
    // The planted file is not a PNG, so the first run must replace something the program did not
    // write, and the second run its own snapshot. Without --replace the picture would go to
    // a-2.png and the one-name listing below would fail.
    write_file(snapshot("a"), "earlier");
    for (int run_number = 0; run_number < 2; ++run_number) {
        const program_result r = view_with({"--replace"}, {path("a.raw")});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ(std::vector<std::string>{"a.png"}, snapshots());
        // The name alone would also match the planted text; reading the levels back shows that the
        // file now holds the white picture.
        worked::expect_worked_levels(255, at(snapshot_levels(snapshot("a"))));
    }
}

// The umask the program starts with gives every snapshot its mode, with the workers running while the
// files are written.
TEST_F(batch, snapshots_take_the_mode_the_umask_leaves_with_any_number_of_jobs)
{
    const std::string camera = std::string(SAMPLES_DIR) + "/camera.vis";
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back(path(worked::numbered("p", i, ".vis")));
        fs::copy_file(camera, names.back());
    }
    for (const mode_t mask : {mode_t{027}, mode_t{077}, mode_t{002}})
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            SCOPED_TRACE(std::to_string(mask) + " " + jobs);
            fs::remove_all(path("out"));
            const mode_t before = umask(mask);
            const program_result r = batch_run({jobs}, names);
            umask(before);
            ASSERT_EQ(0, r.status) << r.err;
            ASSERT_EQ(names.size(), snapshots().size());
            for (const std::string& name : snapshots()) {
                struct stat st {};
                ASSERT_EQ(0, stat(path("out/" + name).c_str(), &st)) << name;
                EXPECT_EQ(0666 & ~mask, st.st_mode & 0777) << name;
            }
        }
}

TEST_F(batch, tall_snapshots_hold_each_row_twice_and_flat_ones_say_the_pixel_shape)
{
    const std::string camera = std::string(SAMPLES_DIR) + "/camera.vis";
    const std::string colour = "--palette=z100";
    // The empty list is the default palette. Both palettes are tried because they may differ in
    // channels per pixel, on which the row comparison below depends.
    for (const std::vector<std::string>& palette_option : {std::vector<std::string>{}, {colour}}) {
        SCOPED_TRACE(palette_option.empty() ? "gray" : "z100");
        fs::remove_all(path("out"));
        std::vector<std::string> tall_options = palette_option;
        tall_options.emplace_back("--tall");
        ASSERT_EQ(0, view_with(palette_option, {camera}).status);
        // out is not cleared between these two runs, so camera.png is taken by the flat picture
        // and the tall one becomes camera-2.png. Swapping the runs would swap the files read
        // below.
        ASSERT_EQ(0, view_with(tall_options, {camera}).status);
        const auto flat = testing_png::read_png(snapshot("camera"));
        const auto tall = testing_png::read_png(snapshot("camera-2"));
        // The flat picture records 2 pixels per unit across for 1 down, which makes each pixel
        // twice as high as wide. The tall one has its rows doubled instead and so carries no pixel
        // shape.
        EXPECT_TRUE(flat.has_phys);
        EXPECT_EQ(2u, flat.phys_x);
        EXPECT_EQ(1u, flat.phys_y);
        EXPECT_FALSE(tall.has_phys);
        // These must be fatal: the row loop reads 450 rows of 640 pixels straight from memory and
        // would run past the end of a smaller picture.
        ASSERT_EQ(640, tall.width);
        ASSERT_EQ(450, tall.height);
        ASSERT_EQ(flat.channels, tall.channels);
        const std::size_t row_bytes = std::size_t{640} * static_cast<std::size_t>(flat.channels);
        // Integer division pairs the rows: tall rows 0 and 1 are compared with flat row 0, and
        // rows 448 and 449 with flat row 224.
        for (int y = 0; y < 450; ++y)
            ASSERT_TRUE(std::equal(tall.at(0, y), tall.at(0, y) + row_bytes, flat.at(0, y / 2))) << "row " << y;
    }
}

} // namespace
} // namespace planeview

namespace planeview {
namespace {

TEST_F(batch, every_file_is_taken_and_a_failure_is_named_and_passed)
{
    write_file(path("white.raw"), worked::uniform_raw(255));
    write_file(path("cut.raw"), worked::uniform_raw(128, 100));
    write_file(path("wide.pgm"), "P5 320 225 255\n" + std::string(320 * 225, '\x80'));
    write_file(path("anim.gif"), std::string("GIF89a\x40\x01\xf0\x00", 10) + std::string(600, '\0'));
    // A text file among the pictures, shorter than a row: no all-black picture saved for it.
    write_file(path("notes.txt"), "what the folder holds\n");
    const std::string camera = std::string(SAMPLES_DIR) + "/camera.vis";
    const std::vector<std::string> names{path("white.raw"), path("missing.raw"), path("cut.raw"), path("wide.pgm"),
                                         path("anim.gif"), path("notes.txt"), camera};
    const std::string failures =
        line(path("missing.raw"), "No such file or directory") +
        line(path("cut.raw"), "short file: 100 of 225 rows") +
        line(path("wide.pgm"), "cannot be read as PGM: width 320, not 256") +
        line(path("anim.gif"), "a GIF file, which is not read: make it a PNG (convert photo.gif photo.png; "
                               "planeview(1) shows more) or read it with --input=raw") +
        line(path("notes.txt"), "no picture: short file: 0 of 225 rows");
    std::vector<std::pair<std::string, std::string>> first_bytes;
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(path("out"));
        const program_result r = batch_run({jobs}, names);
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(failures + "planeview: 7 files, 5 failed (4 not read, 1 short); 3 snapshots in " + path("out") + "\n",
                  r.err);
        ASSERT_EQ((std::vector<std::string>{"camera.png", "cut.png", "white.png"}), snapshots());
        // Each picture on a cleared screen: the short one's missing rows are black, not the white
        // picture's before it.
        const std::vector<int> cut = snapshot_levels(snapshot("cut"));
        for (int y = 0; y < worked::rows; ++y)
            for (int x = 0; x < worked::columns; ++x) {
                const int level = at(cut)(x, y);
                ASSERT_TRUE(y < 100 ? level >= 3 : level == 0) << x << "," << y << ": " << level;
            }
        worked::expect_worked_levels(255, at(snapshot_levels(snapshot("white"))));
        if (first_bytes.empty())
            first_bytes = snapshot_bytes();
        else
            EXPECT_EQ(first_bytes, snapshot_bytes());
    }
    // Without --save the files are only checked; nothing is written.
    fs::remove_all(path("out"));
    const program_result checked = batch_run({}, names, false);
    EXPECT_EQ(1, checked.status);
    EXPECT_EQ("", checked.out);
    EXPECT_EQ(failures + "planeview: 7 files, 5 failed (4 not read, 1 short); checked only, nothing saved "
                         "(--save=DIR saves the pictures)\n",
              checked.err);
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(batch, takes_every_name_reads_no_key_and_ends_with_status_0_when_all_are_whole)
{
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) {
        // All 25 names go on one command line without --no-limit, which shows that --batch lifts
        // the limit of 19 by itself.
        names.push_back(path(worked::numbered("p", 100 + i, ".raw")));
        write_file(names.back(), worked::uniform_raw(i * 10));
    }
    // Keys on standard input would end a run that read them after the first picture.
    const program_result r = [&] {
        // The command line is built here because batch_run has no parameter for standard input.
        std::vector<std::string> args{PLANEVIEW_PATH, "--batch", "--save=" + path("out")};
        args.insert(args.end(), names.begin(), names.end());
        return run(args, "\r\r\r");
    }();
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("planeview: 25 files, none failed; 25 snapshots in " + path("out") + "\n", r.err);
    EXPECT_EQ(25u, snapshots().size());
    // Every sample the project ships is a picture the program reads whole.
    const program_result shipped = batch_run({}, {std::string(SAMPLES_DIR) + "/*"}, false);
    EXPECT_EQ(0, shipped.status) << shipped.err;
    // This counts every directory entry, while the pattern skips hidden files and folders. The two
    // agree only as long as the samples directory holds nothing but visible ordinary files, each
    // of them a readable picture.
    const auto samples = static_cast<std::size_t>(std::distance(fs::directory_iterator(SAMPLES_DIR),
                                                                 fs::directory_iterator()));
    EXPECT_EQ("planeview: " + std::to_string(samples) +
                  " files, none failed; checked only, nothing saved (--save=DIR saves the pictures)\n",
              shipped.err);
}

TEST_F(batch, any_number_of_jobs_writes_the_same_files_and_says_the_same_in_the_same_order)
{
    // Pictures of every kind and length, some of them short, with stems repeated in two folders.
    std::mt19937 generator(20);
    // The generator has a fixed seed, so each run of the test makes the same files.
    std::vector<std::string> names;
    fs::create_directory(path("a"));
    fs::create_directory(path("b"));
    for (int i = 0; i < 48; ++i) {
        const std::string folder = i % 3 == 0 ? "b/" : "a/";
        // Stems repeat after 20 files, across the folders and within one. i = 0 gives b/p0.vis and
        // i = 20 gives a/p0.vis, while i = 1 and i = 41 both give a/p1.raw: that file keeps the
        // later bytes and is named twice, and each naming gets its own snapshot.
        names.push_back(path(folder + worked::numbered("p", i % 20, i % 5 == 0 ? ".vis" : ".raw")));
        // Every seventh file gets only i + 3 rows of 256 bytes, from 3 rows at i = 0 to 45 at i =
        // 42; the others get the full 225.
        std::string bytes(i % 7 == 0 ? 256 * (i + 3) : 256 * 225, '\0');
        for (char& c : bytes)
            c = static_cast<char>(generator() % 256);
        // Of the .vis files every second one is a shipped sample, which replaces the random bytes;
        // the rest are random bytes behind a fixed two-byte start.
        if (i % 5 == 0)
            bytes = i % 10 == 0 ? read_file(std::string(SAMPLES_DIR) + "/astronaut.vis") : "@A" + bytes;
        write_file(names.back(), bytes);
    }
    // In eighth place the failure's message has to appear between those of other files, which
    // would show if messages came out as the workers finish.
    names.insert(names.begin() + 7, path("missing.raw"));
    program_result one;
    std::vector<std::pair<std::string, std::string>> one_bytes;
    for (const char* jobs : {"--jobs=1", "--jobs=3", "--jobs=16"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(path("out"));
        const program_result r = batch_run({jobs, "--tall"}, names);
        EXPECT_EQ(1, r.status);
        // An empty one_bytes marks the first pass, the run with one job, whose messages and files
        // the runs with 3 and 16 jobs must match.
        if (one_bytes.empty()) {
            one = r;
            one_bytes = snapshot_bytes();
            // There are 49 names and one is missing; short files are saved too, and repeated stems
            // get a number instead of replacing each other, so 48 remain.
            EXPECT_EQ(48u, one_bytes.size());
            EXPECT_NE(std::string::npos, one.err.find("since " + path("out/p0.png") + " holds ")) << one.err;
        } else {
            EXPECT_EQ(one.err, r.err);
            // Compared inside EXPECT_TRUE, so a mismatch does not print the bytes of all 48
            // pictures twice.
            EXPECT_TRUE(one_bytes == snapshot_bytes());
        }
    }
}

// A worker draws picture after picture on the one screen it keeps, cleared between them: every snapshot
// of a batch is the one a run of that file alone writes, whatever came before it on that screen (a
// white picture before a short one, a stream after a graymap, ...), in either palette and shape.
TEST_F(batch, each_picture_is_saved_as_a_run_of_it_alone_saves_it)
{
    std::mt19937 generator(7);
    // The generator is captured by reference and moves on with each call, so every noise file
    // differs. Adding or reordering entries below changes the bytes of the later ones.
    const auto noise = [&](std::size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(generator() % 256);
        return bytes;
    };
    // The letters a- to j- make name order equal to the given order, which the final comparison
    // needs: alone is filled in the given order, snapshot_bytes() in that of the listing. The
    // lengths vary on purpose: f-tall has 300 rows, more than the 225 of a screen, g-short 40 rows
    // and 9 bytes, and j-tiny one row and 44 bytes.
    const std::vector<std::pair<std::string, std::string>> files{
        {"a-white.raw", worked::uniform_raw(255)},
        {"b-cut.raw", worked::uniform_raw(128, 100)},
        {"c-noise.raw", noise(256 * 225)},
        {"d-camera.vis", read_file(std::string(SAMPLES_DIR) + "/camera.vis")},
        {"e-cut.vis", read_file(std::string(SAMPLES_DIR) + "/camera-runs.vis").substr(0, 9000)},
        {"f-tall.pgm", "P5 256 300 255\n" + noise(256 * 300)},
        {"g-short.pgm", "P5 256 225 255\n" + noise(256 * 40 + 9)},
        {"h-black.raw", worked::uniform_raw(0)},
        {"i-astronaut.vis", read_file(std::string(SAMPLES_DIR) + "/astronaut.vis")},
        {"j-tiny.raw", noise(300)},
    };
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        write_file(path(name), bytes);
        names.push_back(path(name));
    }
    // --jobs must stay first in each list, since the runs of a single file drop the first option.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--jobs=1"}, {"--jobs=3", "--tall", "--palette=z100"}}) {
        SCOPED_TRACE(options.back());
        std::vector<std::string> alone_options = options;
        alone_options.erase(alone_options.begin());  // one file: one job
        std::vector<std::pair<std::string, std::string>> alone;
        for (const std::string& name : names) {
            // Cleared for each file, so that the run leaves exactly one snapshot, under the name
            // it also gets in the batch.
            fs::remove_all(path("out"));
            // The status is not checked here, because the short files end with 1 and the whole
            // ones with 0.
            batch_run(alone_options, {name});
            const std::vector<std::pair<std::string, std::string>> one = snapshot_bytes();
            ASSERT_EQ(1u, one.size()) << name;
            alone.push_back(one.front());
        }
        fs::remove_all(path("out"));
        const program_result together = batch_run(options, names);
        EXPECT_EQ(1, together.status);  // the short ones
        EXPECT_TRUE(alone == snapshot_bytes());
    }
}

// PNG photos are read through a module that the first of them opens: workers that meet their first
// photos at once open it once between them, and each photo is framed as a run of one job frames it.
TEST_F(batch, photos_drawn_by_several_jobs_at_once_are_saved_as_by_one)
{
    std::vector<std::string> pictures;
    for (int i = 0; i < 12; ++i) {
        pictures.push_back(path(worked::numbered("p", i, ".raw")));
        write_file(pictures.back(), worked::uniform_raw(i * 20 + 5));
    }
    pictures.push_back(std::string(SAMPLES_DIR) + "/camera.vis");
    pictures.push_back(std::string(SAMPLES_DIR) + "/astronaut.vis");
    ASSERT_EQ(0, batch_run({"--jobs=1"}, pictures).status);
    fs::rename(path("out"), path("photos"));
    std::vector<std::string> photos;
    for (const std::string& name : testing_support::sorted_names(path("photos")))
        photos.push_back(path("photos/" + name));
    ASSERT_EQ(pictures.size(), photos.size());
    // One photo cut short: its decoder's reason, the same from any worker.
    const std::string whole = read_file(photos.front());
    write_file(path("photos/cut.png"), whole.substr(0, whole.size() / 2));
    photos.insert(photos.begin() + 5, path("photos/cut.png"));

    program_result one;
    std::vector<std::pair<std::string, std::string>> one_bytes;
    for (const char* jobs : {"--jobs=1", "--jobs=8"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(path("out"));
        const program_result r = batch_run({jobs}, photos);
        EXPECT_EQ(1, r.status);
        const std::string summary = "planeview: " + std::to_string(photos.size()) + " files, 1 failed (1 not read); " +
                                    std::to_string(photos.size() - 1) + " snapshots in " + path("out") + "\n";
        ASSERT_GE(r.err.size(), summary.size()) << r.err;
        EXPECT_EQ(summary, r.err.substr(r.err.size() - summary.size()));
        EXPECT_EQ(0u, r.err.find("planeview: " + path("photos/cut.png") + ": ")) << r.err;
        if (one_bytes.empty()) {
            one = r;
            one_bytes = snapshot_bytes();
            EXPECT_EQ(photos.size() - 1, one_bytes.size());
        } else {
            EXPECT_EQ(one.err, r.err);
            EXPECT_TRUE(one_bytes == snapshot_bytes());
        }
    }
}

// Faults put in at one step of the file named fault.raw, through the batch's test hook.
bool is_fault(const char* name) { return std::string_view(name).ends_with("/fault.raw"); }
template <batch_step at>
void throw_runtime_error(batch_step step, const char* name)
{
    if (step == at && is_fault(name))
        throw std::runtime_error("a fault put in by the test");
}
template <batch_step at>
void throw_bad_alloc(batch_step step, const char* name)
{
    if (step == at && is_fault(name))
        throw std::bad_alloc();
}
template <batch_step at>
void throw_int(batch_step step, const char* name)
{
    if (step == at && is_fault(name))
        throw 7;
}

// Whatever a thread of the batch throws, a worker drawing a file or the thread writing the outcomes,
// ends the run with its reason and status 1: no thread is left waiting and nothing ends the program.
// run_batch is called in a child process, killed if it outlives the bound.
TEST_F(batch, an_exception_in_any_thread_ends_the_run_with_its_reason)
{
    // More files than the outcomes that may wait, so that the workers wait for room when the writer
    // stops.
    std::vector<std::string> files;
    for (int i = 0; i < 100; ++i) {
        files.push_back(path(i == 5 ? "fault.raw" : worked::numbered("p", i, ".raw")));
        write_file(files.back(), worked::uniform_raw(i));
    }
    std::vector<char*> names;
    for (std::string& file : files)
        names.push_back(file.data());
    constexpr batch_step examine = batch_step::examine;
    constexpr batch_step record = batch_step::record;
    const struct {
        void (*hook)(batch_step, const char*);
        int jobs;
        const char* what;
        const char* reason;
    } cases[] = {
        {throw_runtime_error<examine>, 1, "drawing", "a fault put in by the test"},
        {throw_runtime_error<examine>, 4, "drawing", "a fault put in by the test"},
        {throw_bad_alloc<examine>, 4, "drawing", "out of memory"},
        {throw_int<examine>, 16, "drawing", "an exception of an unknown type"},
        {throw_runtime_error<record>, 1, "writing", "a fault put in by the test"},
        {throw_runtime_error<record>, 4, "writing", "a fault put in by the test"},
        {throw_int<record>, 16, "writing", "an exception of an unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.jobs) + " jobs, " + c.what + ": " + c.reason);
        const std::optional<faults::ending> ending = batch_in_child(names, c.jobs, false, c.hook);
        ASSERT_TRUE(ending) << "the run did not end";
        EXPECT_EQ(0, ending->signal);
        EXPECT_EQ(1, ending->status);
        EXPECT_EQ(std::string("planeview: the batch stopped: ") + c.reason + "\n", read_file(path("err")));
    }
}

TEST_F(batch, a_snapshot_of_this_run_is_never_replaced)
{
    // Two pairs share a stem: a/x.vis with b/x.vis, and photo.raw with photo.pgm. The second of
    // each pair would land on the first one's snapshot if the program did not step aside.
    fs::create_directories(path("a"));
    fs::create_directories(path("b"));
    write_file(path("a/x.vis"), read_file(std::string(SAMPLES_DIR) + "/camera.vis"));
    write_file(path("b/x.vis"), read_file(std::string(SAMPLES_DIR) + "/astronaut.vis"));
    write_file(path("photo.raw"), worked::uniform_raw(255));
    write_file(path("photo.pgm"), "P5 256 225 255\n" + worked::uniform_raw(0));
    const struct {
        const char* what;
        std::vector<std::string> options;
    } runs[] = {
        {"shown, keeping", {"--display=none"}},
        {"shown, replacing", {"--display=none", "--replace"}},
        {"batch, keeping", {"--batch"}},
        {"batch, replacing", {"--batch", "--replace"}},
    };
    for (const auto& c : runs) {
        SCOPED_TRACE(c.what);
        // Read off the table's shape: the keeping rows have one option and the replacing rows two.
        // Another option in any row would break this.
        const bool replacing = c.options.size() == 2;
        fs::remove_all(path("out"));
        // out is cleared before the pair of runs and not between them, so the second run meets the
        // first one's four files.
        for (int run_number = 0; run_number < 2; ++run_number) {
            std::vector<std::string> args{PLANEVIEW_PATH, "--save=" + path("out")};
            args.insert(args.end(), c.options.begin(), c.options.end());
            for (const char* name : {"a/x.vis", "b/x.vis", "photo.raw", "photo.pgm"})
                args.push_back(path(name));
            const program_result r = run(args);
            EXPECT_EQ(0, r.status) << r.err;
            // The second run finds the first one's files: kept, its pictures take the next names;
            // replaced, it writes the same names again.
            const bool after_kept = run_number == 1 && !replacing;
            // When keeping, x.png and x-2.png exist after the first run, so the second takes
            // x-3.png and x-4.png. When replacing, a/x.vis writes over x.png, but b/x.vis still
            // goes to x-2.png, since x.png now belongs to this run.
            const std::string x1 = after_kept ? "x-3.png" : "x.png";
            const std::string x2 = after_kept ? "x-4.png" : "x-2.png";
            const std::string photo1 = after_kept ? "photo-3.png" : "photo.png";
            const std::string photo2 = after_kept ? "photo-4.png" : "photo-2.png";
            // Only a clash within the run is reported. Files kept from the earlier run change the
            // numbers but add no message.
            const std::string said = line(path("b/x.vis"), "saved as " + path("out/" + x2) + ", since " +
                                                               path("out/" + x1) + " holds " + path("a/x.vis") +
                                                               " from this run") +
                                     line(path("photo.pgm"), "saved as " + path("out/" + photo2) + ", since " +
                                                                 path("out/" + photo1) + " holds " +
                                                                 path("photo.raw") + " from this run");
            const std::string summary = c.options[0] == "--batch"
                                            ? "planeview: 4 files, none failed; 4 snapshots in " + path("out") + "\n"
                                            : "";
            EXPECT_EQ(said + summary, r.err);
            // The first photo is all white and the second all black, so the levels show which
            // source each snapshot came from.
            worked::expect_worked_levels(255, at(snapshot_levels(path("out/" + photo1))));
            worked::expect_worked_levels(0, at(snapshot_levels(path("out/" + photo2))));
        }
        // Two keeping runs leave 4 + 4 files; two replacing runs leave the same 4.
        EXPECT_EQ(replacing ? 4u : 8u, snapshots().size());
    }
}

// Runs planeview with standard error on a terminal (a pseudo-terminal) and standard output and input
// on /dev/null; returns what the terminal received, or what was received when the bound ran out.
std::string terminal_stderr(const std::vector<std::string>& args, int& status)
{
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return "openpty failed";
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_RDWR);
        // Standard error alone goes to the terminal, so what the parent reads holds nothing from
        // standard output. Status 127 tells a failed setup or exec from the program's own
        // statuses.
        if (quiet < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(slave, 2) < 0)
            _exit(127);
        // The pointers lead into the strings of args, which must stay alive until execv; the list
        // has to end with a null pointer.
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent's copy must go: while any slave end is open the master reports no end, and the
    // loop would wait out its whole bound after the program had left.
    close(slave);
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{master, POLLIN, 0};
        // Waiting a second at a time lets the loop look at the deadline even if the program writes
        // nothing. A hang-up also makes poll return above 0, so read is reached and ends the loop.
        if (poll(&fd, 1, 1000) <= 0)
            continue;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;  // EIO: the program and its terminal are gone
        got.append(buffer, static_cast<std::size_t>(n));
    }
    close(master);
    int wait_status = 0;
    // Must come before waitpid, which would otherwise wait without end for a hung program. Until
    // it is waited for, the child keeps its process number, so the signal cannot reach another
    // process.
    kill(pid, SIGKILL);  // only if it outlived the bound
    waitpid(pid, &wait_status, 0);
    // A program ended by a signal, including the one above, gives -1 and cannot pass for status 0.
    status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    return got;
}

TEST_F(batch, progress_is_shown_in_place_on_a_terminal_only)
{
    // Long enough, drawn by one job, for the line's first update (a quarter of a second in): a picture
    // takes about a millisecond, so 1,500 of them, one file under as many names, take several times that
    // on a fast machine.
    std::vector<std::string> args{PLANEVIEW_PATH, "--batch", "--jobs=1", "--save=" + path("out")};
    const int files = 1500;
    for (int i = 0; i < files; ++i) {
        args.push_back(path(worked::numbered("p", i, ".vis")));
        if (i == 0)
            write_file(args.back(), read_file(std::string(SAMPLES_DIR) + "/camera.vis"));
        else
            fs::create_hard_link(args[4], args.back());
    }
    int status = -1;
    const std::string seen = terminal_stderr(args, status);
    EXPECT_EQ(0, status);
    const std::string summary = "planeview: 1500 files, none failed; 1500 snapshots in " + path("out");
    // The terminal turns the program's line end into CR LF.
    ASSERT_GE(seen.size(), summary.size() + 2);
    EXPECT_EQ(summary + "\r\n", seen.substr(seen.size() - summary.size() - 2)) << seen;
    const std::string updates = seen.substr(0, seen.size() - summary.size() - 2);
    EXPECT_NE(std::string::npos, updates.find("\rplaneview: ")) << seen;
    EXPECT_NE(std::string::npos, updates.find(" of 1500 files\r")) << seen;
    EXPECT_EQ(std::string::npos, updates.find('\n')) << "the progress takes one line: " << seen;
    // Cleared before the summary: blanks back to the line's start.
    EXPECT_EQ('\r', updates.back());
    // The same run with standard error not a terminal: the summary alone.
    fs::remove_all(path("out"));
    const program_result piped = run(args);
    EXPECT_EQ(summary + "\n", piped.err);
}

TEST_F(batch, jobs_and_batch_options_are_checked)
{
    write_file(path("a.raw"), worked::uniform_raw(0));
    const struct {
        // At least two arguments are needed in each row, because the failure messages use args[1]
        // as the label.
        std::vector<std::string> args;
        // A command line that is refused ends with 2; an option that merely has no effect is
        // remarked on and the run goes on to 0. The counts 0 and 1025 lie just outside the
        // accepted range.
        int status;
        std::string err;
    } cases[] = {
        {{"--batch", "--jobs=0"}, 2, "planeview: bad value '0' for --jobs (a count from 1 to 1024)\n"},
        {{"--batch", "--jobs=x"}, 2, "planeview: bad value 'x' for --jobs (a count from 1 to 1024)\n"},
        {{"--batch", "--jobs=1025"}, 2, "planeview: bad value '1025' for --jobs (a count from 1 to 1024)\n"},
        {{"--batch", "--display=window"}, 2, "planeview: --batch shows nothing: it does not go with --display=window\n"},
        {{"--display=none", "--batch"}, 0, "planeview: 1 file, none failed; checked only, nothing saved "
                                          "(--save=DIR saves the pictures)\n"},
        {{"--display=none", "--jobs=2"}, 0, "planeview: --jobs acts on --batch, and without it the pictures are "
                                           "shown one by one\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{PLANEVIEW_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The file is a whole picture, so status and message depend on the options alone.
        args.push_back(path("a.raw"));
        const program_result r = run(args);
        EXPECT_EQ(c.status, r.status) << c.args[1];
        EXPECT_EQ(c.err, r.err) << c.args[1];
    }
}

// The built program with standard input from stdin_fd and standard error into err_file, waited for
// up to 30 seconds; empty when it was still running then (and killed).
std::optional<faults::ending> bounded_run(const std::vector<std::string>& args, int stdin_fd,
                                          const std::string& err_file)
{
    const pid_t pid = faults::start(args, [&] {
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(stdin_fd, 0) < 0 || dup2(err, 2) < 0)
            _exit(127);
    });
    return faults::wait_for(pid, 30);
}

// A FIFO with no writer and a device would hold a batch for ever: each is named as not read, and the
// others are saved, with any number of jobs. Shown one by one, a FIFO is still read as it comes.
TEST_F(batch, a_fifo_or_a_device_is_named_as_not_read_and_the_rest_is_saved)
{
    write_file(path("a.raw"), worked::uniform_raw(255));
    write_file(path("b.raw"), worked::uniform_raw(0));
    ASSERT_EQ(0, mkfifo(path("f.raw").c_str(), 0600));
    const int quiet = open("/dev/null", O_RDONLY);
    ASSERT_LE(0, quiet);
    for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
        SCOPED_TRACE(jobs);
        fs::remove_all(path("out"));
        const std::optional<faults::ending> ending =
            bounded_run({PLANEVIEW_PATH, "--batch", jobs, "--save=" + path("out"), path("a.raw"), path("f.raw"),
                         "/dev/zero", path("b.raw")},
                        quiet, path("err"));
        ASSERT_TRUE(ending) << "the batch did not end";
        EXPECT_EQ(1, ending->status);
        EXPECT_EQ(line(path("f.raw"), "a FIFO, which is not read: --batch reads regular files only") +
                      line("/dev/zero", "a character device, which is not read: --batch reads regular files only") +
                      "planeview: 4 files, 2 failed (2 not read); 2 snapshots in " + path("out") + "\n",
                  read_file(path("err")));
        EXPECT_EQ((std::vector<std::string>{"a.png", "b.png"}), snapshots());
    }
    // Shown one by one, the FIFO's picture is read once a writer brings it.
    fs::remove_all(path("out"));
    std::thread writer([&] { write_file(path("f.raw"), worked::uniform_raw(255)); });
    const std::optional<faults::ending> shown =
        bounded_run({PLANEVIEW_PATH, "--display=none", "--save=" + path("out"), path("f.raw")}, quiet, path("err"));
    // A run that never opened the FIFO would leave the writer waiting for a reader: here is one.
    const int reader = open(path("f.raw").c_str(), O_RDONLY | O_NONBLOCK);
    writer.join();
    close(reader);
    close(quiet);
    ASSERT_TRUE(shown) << "the run did not end";
    EXPECT_EQ(0, shown->status) << read_file(path("err"));
    ASSERT_EQ(std::vector<std::string>{"f.png"}, snapshots());
    worked::expect_worked_levels(255, at(snapshot_levels(snapshot("f"))));
}

// Forced to a kind whose files start with a signature, a batch refuses standard input that has none
// after its first bytes: a pipe of endless zeros takes in no more than a pipe's buffer and a read's.
TEST_F(batch, a_forced_kind_refuses_an_input_without_its_signature_at_its_first_bytes)
{
    const struct {
        const char* kind;
        const char* problem;
    } cases[] = {
        {"--input=png", "cannot be read as PNG: Not a PNG file"},
        {"--input=pgm", "cannot be read as PGM: not a binary graymap (no P5 at the start)"},
    };
    const auto old_pipe_action = std::signal(SIGPIPE, SIG_IGN);  // the writes below end with EPIPE
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        int ends[2];
        ASSERT_EQ(0, pipe2(ends, O_CLOEXEC));
        std::size_t written = 0;
        constexpr std::size_t most_written = std::size_t{64} << 20;
        std::thread zeros([&] {
            const std::string block(65536, '\0');
            while (written < most_written) {
                const ssize_t n = write(ends[1], block.data(), block.size());
                if (n <= 0)
                    break;  // EPIPE: the program has closed the pipe, or ended
                written += static_cast<std::size_t>(n);
            }
            close(ends[1]);
        });
        const std::optional<faults::ending> ending =
            bounded_run({PLANEVIEW_PATH, "--batch", c.kind, "-"}, ends[0], path("err"));
        close(ends[0]);
        zeros.join();
        ASSERT_TRUE(ending) << "the batch did not end";
        EXPECT_EQ(1, ending->status);
        EXPECT_EQ(line("-", c.problem) +
                      "planeview: 1 file, 1 failed (1 not read); checked only, nothing saved (--save=DIR saves the "
                      "pictures)\n",
                  read_file(path("err")));
        EXPECT_LT(written, std::size_t{1} << 20);
    }
    std::signal(SIGPIPE, old_pipe_action);
}

// Memory that runs out in the encoder leaves a picture unsaved: the line names the picture's file, as
// no snapshot's name was chosen for it, and the run goes on.
TEST_F(batch, a_snapshot_not_encoded_is_named_by_its_picture)
{
    std::vector<std::string> files{path("a.raw"), path("fault.raw"), path("b.raw")};
    for (const std::string& file : files)
        write_file(file, worked::uniform_raw(128));
    std::vector<char*> names;
    for (std::string& file : files)
        names.push_back(file.data());
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        fs::remove_all(path("out"));
        const std::optional<faults::ending> ending =
            batch_in_child(names, jobs, true, throw_bad_alloc<batch_step::encode>);
        ASSERT_TRUE(ending) << "the run did not end";
        EXPECT_EQ(1, ending->status);
        EXPECT_EQ(line(path("fault.raw"), "cannot save snapshot: not encoded: out of memory") +
                      "planeview: 3 files, 1 failed (1 snapshot not written); 2 snapshots in " + path("out") + "\n",
                  read_file(path("err")));
        EXPECT_EQ((std::vector<std::string>{"a.png", "b.png"}), snapshots());
    }
}

} // namespace
} // namespace planeview
