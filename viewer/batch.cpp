#include "viewer/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "machine/frame.h"
#include "png/png_encoder.h"
#include "process/ending_signals.h"
#include "process/malloc_arenas.h"
#include "process/signals_blocked.h"
#include "render/picture_render.h"
#include "sheet/sheet_cell.h"
#include "viewer/batch_test_hook.h"
#include "viewer/examine_turns.h"
#include "viewer/picture_file.h"
#include "viewer/report.h"

namespace planeview {

void (*batch_test_hook)(batch_step step, const char* name) = nullptr;

namespace {

// What became of one file, as a worker found it.
struct picture_outcome {
    enum class state { whole, short_file, not_read };
    state result = state::not_read;
    std::string problem;  // why not read, or why short
    bool looks_like_stream = false;
    bool encoded = false;  // png holds the snapshot
    bool out_of_memory = false;  // memory ran out: the picture may pass with the memory to itself
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> cell;  // drawing a sheet: the picture's cell, RGB
};

// The rows a picture holds, of the 225 that would be drawn.
int count_rows(row_source& rows)
{
    std::uint8_t row[row_samples];
    int count = 0;
    while (count < video_memory::height && rows.next_row(row))
        ++count;
    return count;
}

// What a worker keeps from one picture to the next when saving: its screen, the frame read back and
// the encoder with its buffers, made once a worker instead of once a picture.
struct worker_tools {
    emulated_screen screen;
    frame picture;
    png_encoder encoder;
};

// The worker's picture encoded as a snapshot; false when memory ran out.
bool encoded(const snapshot_writer& snapshots, worker_tools& tools, const char* name, std::vector<std::uint8_t>& png)
{
    try {
        if (batch_test_hook)
            batch_test_hook(batch_step::encode, name);
        return snapshots.encode(tools.encoder, tools.picture, png);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Opens, draws on a cleared screen and, when saving, encodes one picture with the worker's tools (made
// here when the worker has none yet). Safe on any thread, each with its own tools.
picture_outcome examine(const char* name, input_choice inputs, const snapshot_writer* snapshots,
                        const batch_cell_sink* cells, std::unique_ptr<worker_tools>& tools)
{
    if (batch_test_hook)
        batch_test_hook(batch_step::examine, name);
    picture_outcome out;
    try {
        picture_file file;
        // Regular files only: a FIFO without a writer or a device would hold the run for ever.
        switch (file.open(name, inputs, picture_file::accepting::regular_files)) {
        case picture_file::outcome::cannot_open:  // the system's reason
        case picture_file::outcome::refused:      // what keeps the file from being a picture
            out.problem = file.problem();
            out.out_of_memory = file.out_of_memory();
            return out;
        case picture_file::outcome::ready:
            break;
        }
        out.looks_like_stream = file.looks_like_stream();
        // Drawn on a cleared screen, each picture alone; only counted when nothing is saved or drawn on
        // a sheet, since nothing would show the drawing.
        const bool drawn = snapshots || cells;
        if (drawn) {
            if (tools)
                clear_screen(tools->screen);
            else
                tools = std::make_unique<worker_tools>();
        }
        const int rows = drawn ? render_picture(file.rows(), tools->screen) : count_rows(file.rows());
        const std::string read_error = file.read_error();
        file.close();
        // Not one row (a text file among the pictures): no picture to save, the file not read.
        if (rows == 0) {
            out.problem = "no picture: " + rows_problem(rows, read_error);
            return out;
        }
        out.result = rows == video_memory::height ? picture_outcome::state::whole : picture_outcome::state::short_file;
        if (out.result == picture_outcome::state::short_file)
            out.problem = rows_problem(rows, read_error);
        if (drawn)
            read_frame(tools->screen.memory, tools->picture);
        if (snapshots) {
            out.encoded = encoded(*snapshots, *tools, name, out.png);
            out.out_of_memory = !out.encoded;
        }
        if (cells) {
            out.cell.resize(3 * cell_pixels);
            draw_cell(tools->picture.levels, cells->colours(), pixel_format::rgb8, out.cell.data());
        }
    } catch (const std::bad_alloc&) {
        out = {};
        out.problem = "out of memory";
        out.out_of_memory = true;
    }
    return out;
}

// examine() beside the other workers; a picture that ran out of memory there is examined again alone,
// so that what a run saves is the same for any number of jobs.
picture_outcome examine_in_turn(const char* name, const batch_settings& settings, std::unique_ptr<worker_tools>& tools,
                                examine_turns& turns)
{
    {
        const examine_turns::beside turn(turns);
        picture_outcome out = examine(name, settings.inputs, settings.snapshots, settings.cells, tools);
        if (!out.out_of_memory)
            return out;
    }
    const examine_turns::alone turn(turns);
    return examine(name, settings.inputs, settings.snapshots, settings.cells, tools);
}

std::string counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The tally of a run, and the progress line that shows it on a terminal.
class batch_tally {
public:
    batch_tally(std::size_t total, const snapshot_writer* snapshots, batch_cell_sink* cells, bool progress) :
        total_(total), snapshots_(snapshots), cells_(cells), progress_(progress),
        last_shown_(std::chrono::steady_clock::now())
    {
    }

    // Writes what happened to the file, in the order of the names.
    void record(const char* name, picture_outcome& outcome, snapshot_writer* snapshots)
    {
        if (batch_test_hook)
            batch_test_hook(batch_step::record, name);
        bool failed = false;
        if (outcome.looks_like_stream)
            say(name, looks_like_stream_warning);
        if (outcome.result == picture_outcome::state::not_read) {
            say(name, outcome.problem);
            ++not_read_;
            failed = true;
        } else {
            if (outcome.result == picture_outcome::state::short_file) {
                say(name, outcome.problem);
                ++short_;
                failed = true;
            }
            if (snapshots && !save(name, outcome, *snapshots))
                failed = true;
        }
        if (cells_)
            add_cell(name, outcome);
        failed_ += failed ? 1 : 0;
        ++done_;
        show_progress();
    }

    // The summary line, the progress line gone.
    void finish()
    {
        clear_progress();
        if (cells_ && !cells_->finish())
            sheet_failed_ = true;
        for (const std::string& held : held_)
            report(held);
        // A sheet ended early says how far it came.
        std::string line = (done_ < total_ ? std::to_string(done_) + " of " : "") +
                           counted(total_, "file", "files") + ", ";
        if (failed_ == 0) {
            line += "none failed";
        } else {
            line += std::to_string(failed_) + " failed (";
            std::vector<std::string> parts;
            if (not_read_)
                parts.push_back(std::to_string(not_read_) + " not read");
            if (short_)
                parts.push_back(std::to_string(short_) + " short");
            if (unsaved_)
                parts.push_back(counted(unsaved_, "snapshot", "snapshots") + " not written");
            for (std::size_t i = 0; i < parts.size(); ++i)
                line += (i ? ", " : "") + parts[i];
            line += ")";
        }
        if (cells_)
            line += "; " + cells_->written();
        else if (snapshots_)
            line += "; " + counted(saved_, "snapshot", "snapshots") + " in " + snapshots_->directory();
        else
            line += "; checked only, nothing saved (--save=DIR saves the pictures)";
        report(line);
    }

    // The line that says why the run ended before its last file, the progress line gone.
    void stop(const std::string& reason)
    {
        clear_progress();
        report("the batch stopped: " + reason);
    }

    bool any_failed() const { return failed_ > 0 || sheet_failed_; }

private:
    void add_cell(const char* name, const picture_outcome& outcome)
    {
        batch_cell cell;
        cell.mark = outcome.result == picture_outcome::state::whole        ? cell_mark::none
                    : outcome.result == picture_outcome::state::short_file ? cell_mark::short_file
                                                                          : cell_mark::not_read;
        cell.problem = outcome.problem;
        if (cell.mark != cell_mark::not_read)
            cell.pixels = outcome.cell;
        if (!cells_->add(name, cell))
            sheet_failed_ = true;
    }

    bool save(const char* name, picture_outcome& outcome, snapshot_writer& snapshots)
    {
        std::string error;
        std::string note;
        bool saved = false;
        if (outcome.encoded)
            saved = snapshots.save_encoded(name, outcome.png, error, &note);
        else
            error = "not encoded: out of memory";
        if (!note.empty())
            say(name, note);
        if (!saved) {
            clear_progress();
            // error names the snapshot's file; one never encoded has none yet, and the picture's is named.
            if (outcome.encoded)
                report("cannot save snapshot " + error);
            else
                report_file(name, "cannot save snapshot: " + error);
            ++unsaved_;
            return false;
        }
        ++saved_;
        return true;
    }

    void say(const char* name, const std::string& what)
    {
        clear_progress();
        if (cells_ && cells_->on_screen())
            held_.emplace_back(std::string(name) + ": " + what);
        else
            report_file(name, what);
    }

    // At most a few times a second, and not before the run has taken a moment.
    void show_progress()
    {
        if (!progress_ || done_ == total_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_shown_ < std::chrono::milliseconds(250))
            return;
        last_shown_ = now;
        std::string line = program_name() + ": " + std::to_string(done_) + " of " + std::to_string(total_) + " files";
        if (failed_)
            line += ", " + std::to_string(failed_) + " failed";
        // Over the line before: back to its start, and blanks over what the new one leaves.
        const std::size_t width = line.size();
        if (line.size() < shown_width_)
            line.append(shown_width_ - line.size(), ' ');
        write_over(line);
        shown_width_ = width;
    }

    // The terminal's line from its start, the cursor left at its start again.
    static void write_over(const std::string& text)
    {
        std::fputc('\r', stderr);
        std::fputs(text.c_str(), stderr);
        std::fputc('\r', stderr);
    }

    void clear_progress()
    {
        if (shown_width_ == 0)
            return;
        write_over(std::string(shown_width_, ' '));
        shown_width_ = 0;
    }

    std::size_t total_;
    const snapshot_writer* snapshots_;
    batch_cell_sink* cells_;
    bool progress_;
    std::chrono::steady_clock::time_point last_shown_;
    std::size_t shown_width_ = 0;  // of the progress line on the terminal; 0: none shown
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::size_t not_read_ = 0;
    std::size_t short_ = 0;
    std::size_t unsaved_ = 0;
    std::size_t saved_ = 0;
    bool sheet_failed_ = false;  // a page of the sheet was not written
    std::vector<std::string> held_;  // the messages of a sheet on the terminal, said once it is gone
};

// Workers take the names in order and leave their outcomes in slots; the writer takes them in order.
// At most window outcomes wait, so that memory stays bounded on any number of files. Once abandoned,
// the workers take no more names, and the writer, waiting for an outcome, gets the failure instead.
class outcome_queue {
public:
    // waker: told whenever an outcome is left or the queue abandoned; null when the writer sleeps in
    // collect().
    outcome_queue(std::size_t count, std::size_t window, batch_cell_sink* waker) :
        slots_(count), window_(window), waker_(waker)
    {
    }

    // The next name's index for a worker, or none when all are taken.
    std::optional<std::size_t> take()
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return abandoned_ || next_ >= slots_.size() || next_ < consumed_ + window_; });
        if (abandoned_ || next_ >= slots_.size())
            return std::nullopt;
        return next_++;
    }

    void put(std::size_t index, picture_outcome outcome)
    {
        {
            const std::lock_guard lock(mutex_);
            slots_[index] = std::move(outcome);
        }
        ready_.notify_one();  // the writer alone waits for outcomes
        if (waker_)
            waker_->cell_ready();
    }

    // The outcome of index, the next in order, once a worker has left it; throws the failure of a
    // worker that abandoned the queue before it came.
    picture_outcome collect(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return failure_ || slots_[index].has_value(); });
        return hand_over(index, lock);
    }

    // The same without waiting: none while index's outcome has not come.
    std::optional<picture_outcome> collect_now(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        if (!failure_ && !slots_[index])
            return std::nullopt;
        return hand_over(index, lock);
    }

    // Ends the run early, with a worker's failure for the writer (the first one kept when several
    // fail), or without one when the writer itself is leaving; wakes every thread that waits.
    void abandon(std::exception_ptr failure = nullptr)
    {
        {
            const std::lock_guard lock(mutex_);
            abandoned_ = true;
            if (!failure_)
                failure_ = std::move(failure);
        }
        room_.notify_all();
        ready_.notify_all();
        if (waker_)
            waker_->cell_ready();
    }

private:
    // index's outcome, there or failed, out of its slot; lock is released.
    picture_outcome hand_over(std::size_t index, std::unique_lock<std::mutex>& lock)
    {
        if (!slots_[index])
            std::rethrow_exception(failure_);
        picture_outcome outcome = std::move(*slots_[index]);
        slots_[index].reset();
        consumed_ = index + 1;
        const bool last = consumed_ == slots_.size();
        lock.unlock();
        // One slot freed lets one worker on; after the last, every worker finds that none is left.
        if (last)
            room_.notify_all();
        else
            room_.notify_one();
        return outcome;
    }

    std::mutex mutex_;
    std::condition_variable room_;
    std::condition_variable ready_;
    std::vector<std::optional<picture_outcome>> slots_;
    std::size_t window_;
    batch_cell_sink* waker_;
    std::size_t next_ = 0;
    std::size_t consumed_ = 0;
    bool abandoned_ = false;
    std::exception_ptr failure_;
};

// The reason an exception gives, for the line that ends the run.
std::string failure_reason(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

// The run itself. What a worker or this thread throws leaves it once every worker has ended.
exit_status record_all(std::span<char* const> names, const batch_settings& settings, batch_tally& tally)
{
    const std::size_t jobs = std::min<std::size_t>(static_cast<std::size_t>(std::max(settings.jobs, 1)), names.size());
    batch_cell_sink* const serving = settings.cells && settings.cells->serves_events() ? settings.cells : nullptr;
    outcome_queue queue(names.size(), 4 * jobs, serving);
    examine_turns turns;
    std::vector<std::jthread> workers;
    if (jobs > 1) {
        // The workers allocate little beyond the photos: one heap keeps their address space to that.
        process::share_one_malloc_arena();
        workers.reserve(jobs);
        // The workers block the signals that end the run from their start: this thread, which writes
        // the snapshots, takes them and cleans up what it was writing.
        const process::signals_blocked held(process::sent_ending_signal_set());
        try {
            for (std::size_t j = 0; j < jobs; ++j)
                workers.emplace_back([&](const std::stop_token& stop) {
                    // Asked to stop when this thread leaves before the end (a jthread asks as it is
                    // destroyed): the workers end at their next name instead of waiting for room.
                    const std::stop_callback on_stop(stop, [&] { queue.abandon(); });
                    try {
                        std::unique_ptr<worker_tools> tools;
                        while (const std::optional<std::size_t> index = queue.take())
                            queue.put(*index, examine_in_turn(names[*index], settings, tools, turns));
                    } catch (...) {
                        queue.abandon(std::current_exception());
                    }
                });
        } catch (const std::system_error&) {
            // Fewer threads than asked for: those there are do the work.
        }
    }
    std::unique_ptr<worker_tools> tools;  // this thread's, when it draws the pictures itself
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (settings.cells && !settings.cells->takes_next()) {
            queue.abandon();  // the workers take no more names
            break;
        }
        std::optional<picture_outcome> outcome;
        if (workers.empty())
            outcome = examine(names[i], settings.inputs, settings.snapshots, settings.cells, tools);
        else if (!serving)
            outcome = queue.collect(i);
        else  // the sink's events served until the outcome comes, or the sheet is ended meanwhile
            while (!(outcome = queue.collect_now(i)) && !serving->stopped())
                serving->serve_events();
        if (!outcome) {
            queue.abandon();
            break;
        }
        tally.record(names[i], *outcome, settings.snapshots);
    }
    tally.finish();
    return tally.any_failed() ? exit_status::failure : exit_status::success;
}

} // namespace

exit_status run_batch(std::span<char* const> names, const batch_settings& settings)
{
    batch_tally tally(names.size(), settings.snapshots, settings.cells, settings.progress);
    try {
        return record_all(names, settings, tally);
    } catch (...) {
        tally.stop(failure_reason(std::current_exception()));
        return exit_status::failure;
    }
}

} // namespace planeview
