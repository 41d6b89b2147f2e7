#include "convert/conversion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "convert/block_io.h"
#include "convert/command_line.h"
#include "convert/messages.h"
#include "convert/output_buffer.h"
#include "convert/output_file.h"
#include "convert/pgm_files.h"
#include "convert/piece_conversion.h"
#include "convert/same_file.h"
#include "names/file_names.h"
#include "pgm/pgm_header.h"
#include "process/standard_fds.h"
#include "stream/stream_format.h"
#include "text/escape_controls.h"
#include "text/program_name.h"

namespace planeview::convert {
namespace {

// Large blocks keep the system calls few; the output block holds one input block's conversion for the
// encoder, and a decoder that expands runs simply fills it several times.
constexpr std::size_t input_block = std::size_t{128} * 1024;
static_assert(input_block >= pgm::most_header_bytes, "a graymap's header is read into the first block");
constexpr std::size_t output_block = std::size_t{512} * 1024;
constexpr std::size_t row_samples = stream::row_samples;

const char* const cant_open_input = "Cant Open Input File\n";
const char* const cant_open_output = "Cant Open Output File\n";
const char* const same_file_twice = "Input And Output Are The Same File\n";
const char* const cant_read = "cant read infile";
const char* const cant_write = "cant write outfile";

// A failure: its fixed text, and the file and reason of the detail line after it.
struct failure {
    const char* text = nullptr;  // none: no failure
    const char* name = nullptr;
    std::string reason;
};

failure system_failure(const char* text, const char* name, int error) { return {text, name, std::strerror(error)}; }

// The input as the conversion sees it.
struct input_side {
    int fd;
    const char* name;
    std::span<std::uint8_t> block;
    std::span<const std::uint8_t> first;  // read already (behind a header): converted before the rest
    std::uint64_t samples;                // bytes of picture; what follows them is not read
    bool counted;                         // samples comes from a header, and fewer is a failure
    std::uint64_t size;                   // of a regular file, else 0
};

struct output_side {
    const char* name;
    output_buffer& buffer;
    bool pgm;
};

void put(output_buffer& out, const std::string& bytes)
{
    std::memcpy(out.room().data(), bytes.data(), bytes.size());
    out.commit(bytes.size());
}

// Converts the input into the buffer: in pieces side by side when the file is large and the codec can,
// else block by block on this thread. left: the bytes still to be read after rest, which is read already.
failure convert_input(const input_side& in, block_codec& codec, output_buffer& buffer, const char* out_name,
                      std::uint64_t& left, std::span<const std::uint8_t> rest)
{
    // A large file whose codec can start anywhere goes in pieces side by side; what may follow them (the
    // file grew meanwhile) block by block.
    if (const unsigned workers = rest.empty() ? piece_workers(in.size, codec) : 0) {
        if (const auto end = convert_in_pieces(in.fd, in.size, left, codec, buffer, workers)) {
            switch (end->what) {
            case pieces_end::kind::read_failed:
                return buffer.flush() ? system_failure(cant_read, in.name, end->error)
                                      : system_failure(cant_write, out_name, errno);
            case pieces_end::kind::write_failed:
                return system_failure(cant_write, out_name, end->error);
            case pieces_end::kind::done:
                break;
            }
        }
    }
    for (;;) {
        while (!rest.empty()) {
            if (buffer.room().size() < codec.min_output() && !buffer.flush_units())
                return system_failure(cant_write, out_name, errno);
            const auto [consumed, produced] = codec.convert(rest, buffer.room());
            rest = rest.subspan(consumed);
            buffer.commit(produced);
        }
        // Each block goes out before the next is read, so a write failure is reported when it happens.
        if (!buffer.flush_units())
            return system_failure(cant_write, out_name, errno);
        if (left == 0)
            return {};
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(in.block.size(), left));
        const ssize_t n = read_block(in.fd, in.block.first(wanted));
        if (n < 0) {
            const int error = errno;
            return buffer.flush() ? system_failure(cant_read, in.name, error)
                                  : system_failure(cant_write, out_name, errno);
        }
        if (n == 0)
            return {};
        rest = in.block.first(static_cast<std::size_t>(n));
        left -= rest.size();
    }
}

// Reads the input's picture through the codec into the output. Returns the failure, if any; the output
// then keeps what had been converted.
failure convert_all(const input_side& in, block_codec& codec, const output_side& out, const messages& say)
{
    output_buffer& buffer = out.buffer;
    if (out.pgm)
        put(buffer, pgm_placeholder());
    const std::uint64_t header = buffer.committed();
    buffer.commit(codec.begin(buffer.room()));

    const std::span<const std::uint8_t> first =
        in.first.first(static_cast<std::size_t>(std::min<std::uint64_t>(in.first.size(), in.samples)));
    std::uint64_t left = in.samples - first.size();
    if (failure f = convert_input(in, codec, buffer, out.name, left, first); f.text)
        return f;
    // Less than a write unit is held here: room enough for the end and a row of padding.
    buffer.commit(codec.finish(buffer.room()));
    if (const std::uint64_t partial = (buffer.committed() - header) % row_samples; out.pgm && partial != 0) {
        // A graymap has whole rows: the samples of the last one are kept, and the rest of it is black.
        const std::size_t padding = row_samples - partial;
        std::memset(buffer.room().data(), 0, padding);
        buffer.commit(padding);
        say.detail(out.name, "warning: the last row has " + std::to_string(partial) + " of " +
                                 std::to_string(row_samples) + " samples; padded with black");
    }
    if (!buffer.flush())
        return system_failure(cant_write, out.name, errno);
    // Kept, as the raw image would be empty too, but told: most readers refuse a height of 0.
    if (out.pgm && buffer.committed() == header)
        say.detail(out.name, "warning: no rows: a graymap of height 0, which most readers refuse");
    if (in.counted && left != 0)
        return {cant_read, in.name,
                "the file ends after " + std::to_string(in.samples - left) + " of the " + std::to_string(in.samples) +
                    " samples its header gives"};
    return {};
}

// Writes the row count into a graymap's header: all rows after a success, and after a failure the
// whole rows that reached the file, so that it shows what was converted.
failure count_rows(const output_file& output, const output_side& out, failure f)
{
    const std::uint64_t header = pgm_placeholder().size();
    const std::uint64_t written = out.buffer.written();
    if (written < header)
        return f;
    if (!write_row_count(output.fd, (written - header) / row_samples) && !f.text)
        return system_failure(cant_write, out.name, errno);
    return f;
}

failure output_failure(const output_file& output, const char* in_name, const char* out_name)
{
    switch (output.status) {
    case open_status::same_as_input:
        return {same_file_twice, out_name, "the same file as " + text::escape_controls(in_name)};
    case open_status::closed_stream:
        return {cant_open_output, out_name, std::string(output.stream) + " is closed"};
    case open_status::cannot_seek:
        return {cant_open_output, out_name, "a graymap is written to a file that can seek back to its header"};
    case open_status::failed:
        return system_failure(cant_open_output, out_name, output.error);
    case open_status::opened:
        break;
    }
    return {};
}

// The first bytes of the input, for telling a photo by them: read at the offset without moving it when
// the input can (a regular file), so that the conversion still reads it whole from its start (in
// pieces, when it is large); else read, and kept in first to be converted before the rest. A read
// that fails leaves the rest to the conversion, which reports it once the output is open, as for any
// raw image.
void read_head(const input_side& in, bool regular, std::span<const std::uint8_t>& head,
               std::span<const std::uint8_t>& first)
{
    const std::span<std::uint8_t> room = in.block.first(photo_head_bytes);
    const off_t offset = regular ? ::lseek(in.fd, 0, SEEK_CUR) : -1;
    if (offset >= 0) {
        head = room.first(read_block_at(in.fd, room, offset).count);
        return;
    }
    std::size_t count = 0;
    while (count < room.size()) {
        const ssize_t n = read_block(in.fd, room.subspan(count));
        if (n <= 0)
            break;
        count += static_cast<std::size_t>(n);
    }
    head = first = room.first(count);
}

// The --input word is one the converter takes.
bool takes_input_word(const converter& program, std::string_view word)
{
    return word == "auto" || word == "raw" || (program.reads_pgm && word == "pgm") || program.photos->names_kind(word);
}

// The usage text, its program name as it was run.
void write_usage(std::FILE* to, const std::string& name, const converter& program)
{
    std::fprintf(to, "Usage: %s%s\n%s\n", name.c_str(), program.usage_rest, program.usage_second);
}

void write_help(const std::string& name, const converter& program)
{
    write_usage(stdout, name, program);
    std::fputs(program.files_help, stdout);
    std::fputs("Options, anywhere before --, which ends them (./-x names a file -x):\n", stdout);
    std::fputs(program.input_help, stdout);
    std::fputs("  --help     show this text\n"
               "  --version  show the version\n",
               stdout);
}

// The status after text written to standard output: output lost is no success.
exit_status after_output(const std::string& name, exit_status status)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    std::fprintf(stderr, "%s: standard output: %s\n", name.c_str(), errno ? std::strerror(errno) : "write error");
    return exit_status::failure;
}

// What stat says of a file name, or of the standard stream that "-" stands for.
bool stat_operand(const char* name, int stream, struct stat& st)
{
    return names_standard_stream(name) ? ::fstat(stream, &st) == 0 : ::stat(name, &st) == 0;
}

} // namespace

exit_status run_conversion(int argc, char** argv, const converter& program, block_codec& codec)
{
    // Neither file may take the number of a closed standard stream and have a message land in it, and a
    // name that leads to a closed stream is refused, never opened on a placeholder.
    process::reserve_standard_fds_traceably();
    const std::string name = text::program_name(argc > 0 ? argv[0] : nullptr, program.name);
    const command_line line = read_command_line(argc, argv, program.photos != nullptr);
    switch (line.what) {
    case command_line::action::help:
        write_help(name, program);
        return after_output(name, exit_status::success);
    case command_line::action::version:
        std::printf("%s (planeview) %s\n", name.c_str(), PLANEVIEW_VERSION);
        return after_output(name, exit_status::success);
    case command_line::action::wrong_count:
        write_usage(stdout, name, program);
        return exit_status::usage;
    case command_line::action::unknown:
        write_usage(stderr, name, program);
        std::fprintf(stderr, "%s: unknown option '%s'; %s --help tells more\n", name.c_str(),
                     text::escape_controls(line.bad).c_str(), name.c_str());
        return exit_status::usage;
    case command_line::action::convert:
        break;
    }
    const std::string_view input_word = line.input ? line.input : "auto";
    if (line.input && !takes_input_word(program, input_word)) {
        write_usage(stderr, name, program);
        std::fprintf(stderr, "%s: --input takes auto, raw,%s %s, not '%s'; %s --help tells more\n", name.c_str(),
                     program.reads_pgm ? " pgm," : "", program.photos->kind_words(),
                     text::escape_controls(line.input).c_str(), name.c_str());
        return exit_status::usage;
    }
    const char* const in_name = line.in;
    const char* const out_name = line.out;
    const bool in_standard = names_standard_stream(in_name);
    const bool out_standard = names_standard_stream(out_name);
    messages say(name);
    // "-" as file2 is standard output, which /dev/stdout leads to.
    say.keep_out_of(out_standard ? "/dev/stdout" : out_name);
    const auto fail = [&say](const failure& f) {
        say.fixed(f.text);
        say.detail(f.name, f.reason);
        return exit_status::failure;
    };

    // Before any open: opening a FIFO for reading waits for a writer, and for writing it would be one.
    struct stat in_st {};
    struct stat out_st {};
    if (stat_operand(in_name, STDIN_FILENO, in_st) && stat_operand(out_name, STDOUT_FILENO, out_st) &&
        same_file(in_st, out_st))
        return fail({same_file_twice, out_name, "the same file as " + text::escape_controls(in_name)});
    const int input_fd = in_standard ? STDIN_FILENO : ::open(in_name, O_RDONLY | O_CLOEXEC);
    struct stat input {};
    if (input_fd < 0 || ::fstat(input_fd, &input) != 0)
        return fail(system_failure(cant_open_input, in_name, errno));
    if (const char* stream = process::closed_stream_reached(input))
        return fail({cant_open_input, in_name, std::string(stream) + " is closed"});
    // Refused here rather than failing at the first read, by when file2 would have been emptied.
    if (S_ISDIR(input.st_mode))
        return fail(system_failure(cant_open_input, in_name, EISDIR));

    page_block block(input_block);
    const std::uint64_t file_size = S_ISREG(input.st_mode) ? static_cast<std::uint64_t>(input.st_size) : 0;
    input_side source{input_fd, in_name, block.span(), {}, std::numeric_limits<std::uint64_t>::max(), false, file_size};
    const bool pgm_in =
        program.reads_pgm && (input_word == "pgm" || (input_word == "auto" && planeview::has_pgm_name(in_name)));
    std::vector<std::uint8_t> photo_samples;
    if (pgm_in) {
        // Before the output is opened: a refused graymap leaves no output file.
        const pgm_input header = read_pgm_header(input_fd, block.span());
        switch (header.what) {
        case pgm_input::kind::picture:
            source.first = block.span().subspan(header.header_size, header.read - header.header_size);
            source.samples = header.samples;
            source.counted = true;
            break;
        case pgm_input::kind::not_graymap:
            if (input_word == "pgm")
                return fail({cant_open_input, in_name, "cannot be read as PGM: " + header.problem});
            say.detail(in_name, "warning: " + header.problem + "; read as a raw image");
            source.first = block.span().first(header.read);
            break;
        case pgm_input::kind::refused:
            return fail({cant_open_input, in_name, header.problem});
        case pgm_input::kind::read_failed:
            return fail(system_failure(cant_read, in_name, header.error));
        }
    } else if (program.photos && input_word != "raw") {
        // A photo is framed before the output is opened: a refused one leaves no output file.
        std::span<const std::uint8_t> head;
        read_head(source, S_ISREG(input.st_mode), head, source.first);
        const std::string kind = program.photos->kind_of(input_word, head);
        if (!kind.empty()) {
            std::string problem;
            if (!program.photos->frame(kind, head, source.first, input_fd, photo_samples, problem))
                return fail({cant_open_input, in_name, problem});
            source.first = photo_samples;
            source.samples = photo_samples.size();
            source.size = 0;
        }
    }

    const bool pgm_out = program.writes_pgm && planeview::has_pgm_name(out_name);
    const output_file output = out_standard ? open_standard_output(input) : open_output(out_name, input, pgm_out);
    if (output.status != open_status::opened)
        return fail(output_failure(output, in_name, out_name));

    output_buffer buffer(output.fd, output_block);
    const output_side sink{out_name, buffer, pgm_out};
    failure f = convert_all(source, codec, sink, say);
    if (pgm_out)
        f = count_rows(output, sink, f);
    if (f.text)
        return fail(f);

    exit_status status = exit_status::success;
    if (::close(input_fd) != 0) {
        const int error = errno;
        say.fixed("Error closing infile");
        say.detail(in_name, std::strerror(error));
    }
    // Data that the system still buffers may be lost when the output's close fails.
    if (::close(output.fd) != 0) {
        const int error = errno;
        say.fixed("Error closing outfile");
        say.detail(out_name, std::strerror(error));
        status = exit_status::failure;
    }
    return status;
}

} // namespace planeview::convert
