#include "convert/piece_conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "convert/block_io.h"
#include "process/usable_processors.h"

namespace planeview::convert {
namespace {

// A run-coded photograph gives about 1.5 output bytes an input byte; what a piece of long runs gives
// beyond its room is converted when its turn to be written comes, at the speed of a fill.
constexpr std::size_t piece_output = 3 * piece_bytes;
// Three threads reading and converting keep the writing thread busy.
constexpr unsigned most_workers = 3;
// Below this a file is converted before threads would have started.
constexpr std::uint64_t least_input = 8 * piece_bytes;
// Input bytes looked at to tell whether converting the file is slow.
constexpr std::size_t sample_bytes = std::size_t{64} * 1024;

// A piece of the input in the ring, and its output.
struct piece {
    std::vector<std::uint8_t> in = std::vector<std::uint8_t>(piece_bytes);
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(piece_output);
    std::size_t size = 0;                // input bytes held
    std::unique_ptr<block_codec> codec;  // in the state at the piece's start, then where it stopped
    std::size_t consumed = 0;
    std::size_t produced = 0;
    bool converted = false;  // under the pipeline's mutex
};

// Converts as much of the piece as its output room takes. The decoding's many small stores go to the
// worker's own scratch, which stays in its cache; stores into memory that the writing thread read last
// would each wait for the line to come back, and a copy moves it in whole lines.
void convert_piece(piece& p, std::vector<std::uint8_t>& scratch)
{
    const std::span<const std::uint8_t> in(p.in.data(), p.size);
    const std::span<std::uint8_t> out(scratch);
    p.consumed = 0;
    p.produced = 0;
    while (p.consumed < in.size() && out.size() - p.produced >= p.codec->min_output()) {
        const auto [consumed, produced] = p.codec->convert(in.subspan(p.consumed), out.subspan(p.produced));
        p.consumed += consumed;
        p.produced += produced;
    }
    std::memcpy(p.out.data(), scratch.data(), p.produced);
}

// Writes the piece's output, converting first what did not fit its room.
bool write_piece(piece& p, output_buffer& out)
{
    if (!out.write_through(std::span(p.out).first(p.produced)))
        return false;
    const std::span<const std::uint8_t> in(p.in.data(), p.size);
    while (p.consumed < in.size()) {
        const auto [consumed, produced] = p.codec->convert(in.subspan(p.consumed), p.out);
        p.consumed += consumed;
        if (!out.write_through(std::span(p.out).first(produced)))
            return false;
    }
    return true;
}

// The input cut into pieces at fixed offsets, held in a ring. Each worker takes the next piece, reads it
// with pread, takes the codec's state at its start from the piece before (the codec skips each piece in
// turn) and converts it on the thread and cache that read it. This thread writes the converted pieces in
// the input's order: one thread and core for the file's writes, which cost the system more from many.
class pipeline {
public:
    pipeline(int fd, off_t start, std::uint64_t length, block_codec& codec, output_buffer& out) :
        fd_(fd), start_(start), length_(length), codec_(codec), out_(out), last_((length + piece_bytes - 1) / piece_bytes)
    {
        settle();
    }
    pipeline(const pipeline&) = delete;
    pipeline& operator=(const pipeline&) = delete;

    // Converts on workers threads and writes on this one until the pieces are done. Nothing, with no
    // thread started and nothing read, when not a thread or not the pieces' memory can be had.
    std::optional<pieces_end> run(unsigned workers)
    {
        std::vector<std::jthread> threads;
        try {
            pieces_.resize(2 * std::size_t{workers} + 2);
            scratch_.assign(workers, std::vector<std::uint8_t>(piece_output));
            threads.reserve(workers);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        for (auto& scratch : scratch_) {
            // A thread that cannot be had is not started: fewer do the same work.
            try {
                threads.emplace_back([this, &scratch] { work(scratch); });
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        if (threads.empty())
            return std::nullopt;
        write_all();
        {
            const std::lock_guard lock(mutex_);
            over_ = true;
        }
        notify_everyone();
        return end_;
    }

    std::uint64_t taken() const { return taken_bytes_; }

private:
    piece& slot(std::uint64_t index) { return pieces_[index % pieces_.size()]; }

    void notify_everyone()
    {
        chained_turn_.notify_all();
        converted_.notify_all();
        freed_.notify_all();
    }

    void write_all()
    {
        for (;;) {
            piece* p = nullptr;
            {
                std::unique_lock lock(mutex_);
                converted_.wait(lock, [this] { return over_ || slot(written_).converted; });
                if (over_)
                    return;
                p = &slot(written_);
            }
            const bool wrote = write_piece(*p, out_);
            const int error = errno;
            {
                const std::lock_guard lock(mutex_);
                p->converted = false;
                taken_bytes_ += p->size;
                ++written_;
                if (!wrote) {
                    end_ = {pieces_end::kind::write_failed, error};
                    over_ = true;
                }
                settle();
            }
            freed_.notify_one();
        }
    }

    void work(std::vector<std::uint8_t>& scratch)
    {
        for (;;) {
            std::uint64_t mine = 0;
            {
                std::unique_lock lock(mutex_);
                freed_.wait(lock, [this] { return over_ || taken_ >= last_ || taken_ - written_ < pieces_.size(); });
                if (over_ || taken_ >= last_)
                    return;
                mine = taken_++;
            }
            piece& p = slot(mine);
            if (!read_piece(mine, p))
                return;
            // The codec's state at the piece's start: the pieces before it skipped, in order.
            {
                std::unique_lock lock(mutex_);
                chained_turn_.wait(lock, [this, mine] { return over_ || mine >= last_ || chained_ == mine; });
                if (over_ || mine >= last_)
                    return;
            }
            if (!copy_codec(mine, p))
                return;
            codec_.skip(std::span(p.in).first(p.size));
            {
                const std::lock_guard lock(mutex_);
                ++chained_;
            }
            chained_turn_.notify_all();
            convert_piece(p, scratch);
            {
                const std::lock_guard lock(mutex_);
                p.converted = true;
            }
            converted_.notify_one();
        }
    }

    // Reads piece number index into p; false when the piece is past the end of the input or the work
    // is over. A short piece is the last; after a read failure the pieces before it are still written.
    bool read_piece(std::uint64_t index, piece& p)
    {
        const std::uint64_t from = index * piece_bytes;
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(piece_bytes, length_ - from));
        const read_result got = read_block_at(fd_, std::span(p.in).first(wanted), start_ + static_cast<off_t>(from));
        p.size = got.count;
        if (p.size == wanted && got.error == 0)
            return true;
        return end_at(index, p.size, got.error);
    }

    // Piece number index is the last, with size bytes (none: the one before is the last); a failure
    // (error not 0) follows them, told once the pieces before it are written. True when the piece is
    // still to be converted.
    bool end_at(std::uint64_t index, std::size_t size, int error)
    {
        bool mine = false;
        {
            const std::lock_guard lock(mutex_);
            const std::uint64_t last = size > 0 ? index + 1 : index;
            if (last < last_)
                last_ = last;
            if (error != 0 && last < failure_at_) {
                failure_at_ = last;
                read_error_ = error;
            }
            settle();
            mine = !over_ && index < last_;
        }
        notify_everyone();
        return mine;
    }

    // The codec's state at the piece's start, in a copy of its own; false when there is no memory for
    // it, which ends the work as a read failure of the piece would.
    bool copy_codec(std::uint64_t index, piece& p)
    {
        try {
            p.codec = codec_.copy();
            return true;
        } catch (const std::bad_alloc&) {
            end_at(index, 0, ENOMEM);
            return false;
        }
    }

    // Under the mutex: the work is over once every piece up to the end is written.
    void settle()
    {
        if (over_ || written_ < last_)
            return;
        over_ = true;
        if (failure_at_ == last_)
            end_ = {pieces_end::kind::read_failed, read_error_};
    }

    const int fd_;
    const off_t start_;
    const std::uint64_t length_;
    block_codec& codec_;  // skipped piece by piece, each by the thread whose piece comes next
    output_buffer& out_;
    std::vector<piece> pieces_;
    std::vector<std::vector<std::uint8_t>> scratch_;  // a worker's each

    std::mutex mutex_;
    // Each also told when the end moves or the work is over.
    std::condition_variable chained_turn_;  // a piece's start state is known: the next may take its own
    std::condition_variable converted_;     // a piece is converted: this thread may write it
    std::condition_variable freed_;         // a piece is written: its place in the ring may be taken
    std::uint64_t taken_ = 0;       // pieces taken by workers
    std::uint64_t last_;            // pieces up to the end of the input, as far as known
    std::uint64_t chained_ = 0;     // pieces whose start state is known
    std::uint64_t written_ = 0;     // pieces written
    std::uint64_t taken_bytes_ = 0;  // input bytes of the pieces written
    std::uint64_t failure_at_ = UINT64_MAX;  // the first piece whose read failed
    int read_error_ = 0;
    bool over_ = false;
    pieces_end end_;
};

} // namespace

unsigned piece_workers(std::uint64_t input_bytes, const block_codec& codec)
{
    if (input_bytes < least_input)
        return 0;
    try {
        if (!codec.copy())
            return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const unsigned processors = process::usable_processors();
    if (processors < 2)
        return 0;
    return std::min(processors - 1, most_workers);
}

std::optional<pieces_end> convert_in_pieces(int fd, std::uint64_t file_size, std::uint64_t& left, block_codec& codec,
                                            output_buffer& out, unsigned workers)
{
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    if (start < 0 || static_cast<std::uint64_t>(start) >= file_size)
        return std::nullopt;
    const std::uint64_t length = std::min(left, file_size - static_cast<std::uint64_t>(start));
    // The handing over and the workers' CPU time pay only where converting is slow next to reading and
    // writing: the file's start tells. Elsewhere one thread keeps up with the system's copying.
    try {
        std::vector<std::uint8_t> sample(static_cast<std::size_t>(std::min<std::uint64_t>(sample_bytes, length)));
        const read_result got = read_block_at(fd, sample, start);
        if (got.error != 0 || !codec.costly(std::span(sample).first(got.count)))
            return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    pipeline line(fd, start, length, codec, out);
    const std::optional<pieces_end> end = line.run(std::max(workers, 1U));
    if (!end)
        return std::nullopt;
    left -= line.taken();
    // Reading goes on from where the pieces ended, as after reads of its own.
    if (::lseek(fd, start + static_cast<off_t>(line.taken()), SEEK_SET) < 0 && end->what == pieces_end::kind::done)
        return pieces_end{pieces_end::kind::read_failed, errno};
    return end;
}

} // namespace planeview::convert
