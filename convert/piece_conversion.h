// A large file converted in pieces on worker threads and written in its order, for codecs that can start
// anywhere in their input (block_codec::copy and skip). Decoding a run-coded stream costs more than
// reading and writing it; side by side the decoding keeps up with the system's copying.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "convert/conversion.h"
#include "convert/output_buffer.h"

namespace planeview::convert {

// Input bytes a piece holds: enough that handing it to a thread costs little against converting it.
inline constexpr std::size_t piece_bytes = std::size_t{256} * 1024;

struct pieces_end {
    enum class kind { done, read_failed, write_failed };
    kind what = kind::done;
    int error = 0;  // the failure's errno
};

// Threads worth converting a file of input_bytes on, this one among them: one fewer than the processors
// the process may keep busy (process/usable_processors.h), at most three; none (convert block by block)
// for a small file, a codec that cannot be copied, or a single processor.
unsigned piece_workers(std::uint64_t input_bytes, const block_codec& codec);

// Converts the next bytes of fd, a regular file read from its current offset, as far as file_size
// and left (lowered by what is taken) allow, through copies of codec on workers threads, this one among
// them, writing the output through out in the input's order. The file's offset is then after the bytes
// taken, for reading to go on from there. Ends at the end of the input, at a read failure once what came
// before it is written, or at a write failure; codec is left in the state after the bytes taken.
// Nothing, with nothing converted or written, when the file's offset or the pieces' memory cannot be
// had, or when converting the file's start is no slower than copying it (block_codec::costly).
std::optional<pieces_end> convert_in_pieces(int fd, std::uint64_t file_size, std::uint64_t& left, block_codec& codec,
                                            output_buffer& out, unsigned workers);

} // namespace planeview::convert
