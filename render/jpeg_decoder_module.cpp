// The JPEG module's entry: libjpeg-turbo's decompressor over the input, a row at a time, behind the one
// symbol the module exports. The photo is decoded as ImageMagick decodes it (the accurate integer IDCT,
// fancy upsampling: libjpeg's defaults) and turned upright by its Exif orientation as -auto-orient
// turns it, so that it is drawn as its PNG made by "convert photo.jpg -auto-orient photo.png" is.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <new>
#include <type_traits>
#include <vector>

// jpeglib.h leaves size_t and FILE to the includer.
#include <jpeglib.h>
#include <jerror.h>

#include "render/photo_decoder.h"
#include "render/photo_orientation.h"

namespace {

using planeview::photo_decode_result;

// Bytes asked of the input at a time.
constexpr std::size_t input_chunk = std::size_t{64} * 1024;

// One photo's reading: libjpeg's state over the input, and how its last call ended. libjpeg reports a
// failure through error_exit, which jumps back into guarded(), so the steps run there hold no object
// with a destructor.
class jpeg_reading {
public:
    explicit jpeg_reading(planeview::byte_input& input) : input_(input), buffer_(input_chunk)
    {
        info_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = on_error;
        errors_.manager.emit_message = on_message;
        errors_.reading = this;
        source_.init_source = [](j_decompress_ptr) {};
        source_.fill_input_buffer = fill_input;
        source_.skip_input_data = skip_input;
        source_.resync_to_restart = jpeg_resync_to_restart;
        source_.term_source = [](j_decompress_ptr) {};
    }
    ~jpeg_reading()
    {
        if (created_)
            jpeg_destroy_decompress(&info_);
    }
    jpeg_reading(const jpeg_reading&) = delete;
    jpeg_reading& operator=(const jpeg_reading&) = delete;

    photo_decode_result decode(planeview::photo_sink& sink, std::string& problem);

private:
    // libjpeg's error manager, with the way back to the reading it belongs to.
    struct error_manager {
        jpeg_error_mgr manager;
        jpeg_reading* reading;
    };

    // Runs step; false when libjpeg gave up on the file (why in message_).
    template <class Step>
    bool guarded(const Step& step)
    {
        if (setjmp(jump_))  // NOLINT(cert-err52-cpp): libjpeg's error_exit must not return
            return false;
        step();
        return true;
    }

    photo_decode_result failed(std::string& problem) const
    {
        problem = out_of_memory_ ? "out of memory" : message_;
        return out_of_memory_ ? photo_decode_result::out_of_memory : photo_decode_result::refused;
    }

    void read_header();
    int orientation() const;

    // Raises a failure of our own (the input's) as libjpeg raises its own.
    [[noreturn]] void fail(const char* reason)
    {
        std::snprintf(message_, sizeof message_, "%s", reason);
        std::longjmp(jump_, 1);  // NOLINT(cert-err52-cpp): back to guarded(), as libjpeg's own failures go
    }

    static jpeg_reading& of(j_common_ptr info) { return *reinterpret_cast<error_manager*>(info->err)->reading; }
    static jpeg_reading& of(j_decompress_ptr info) { return of(reinterpret_cast<j_common_ptr>(info)); }

    [[noreturn]] static void on_error(j_common_ptr info)
    {
        jpeg_reading& self = of(info);
        if (info->err->msg_code == JERR_OUT_OF_MEMORY)
            self.out_of_memory_ = true;
        char text[JMSG_LENGTH_MAX];
        (*info->err->format_message)(info, text);
        self.fail(text);
    }
    // Warnings (damaged data that libjpeg goes on from, as ImageMagick does) and traces: no failure.
    static void on_message(j_common_ptr, int) {}
    static boolean fill_input(j_decompress_ptr info);
    static void skip_input(j_decompress_ptr info, long bytes);

    planeview::byte_input& input_;
    std::vector<std::uint8_t> buffer_;
    jpeg_decompress_struct info_{};
    error_manager errors_{};
    jpeg_source_mgr source_{};
    std::jmp_buf jump_{};
    bool created_ = false;
    std::size_t bytes_read_ = 0;
    bool out_of_memory_ = false;
    char message_[JMSG_LENGTH_MAX] = "cannot be read";
};

boolean jpeg_reading::fill_input(j_decompress_ptr info)
{
    jpeg_reading& self = of(info);
    std::size_t got = 0;
    bool unreadable = false;
    try {
        got = self.input_.read(self.buffer_);
    } catch (const std::bad_alloc&) {
        self.out_of_memory_ = true;
    } catch (const std::exception&) {
        unreadable = true;
    }
    // The failure is raised outside the handlers, which a long jump must not leave.
    if (self.out_of_memory_)
        self.fail("out of memory");
    if (unreadable)
        self.fail("cannot be read");
    self.bytes_read_ += got;
    if (self.bytes_read_ > planeview::photo_most_file_bytes)
        self.fail(planeview::photo_file_problem);
    if (got == 0)
        self.fail("file cut short");
    self.source_.next_input_byte = self.buffer_.data();
    self.source_.bytes_in_buffer = got;
    return TRUE;
}

void jpeg_reading::skip_input(j_decompress_ptr info, long bytes)
{
    jpeg_source_mgr& source = *info->src;
    for (auto left = static_cast<std::size_t>(bytes > 0 ? bytes : 0); left > 0;) {
        if (source.bytes_in_buffer == 0)
            fill_input(info);
        const std::size_t n = std::min(left, source.bytes_in_buffer);
        source.next_input_byte += n;
        source.bytes_in_buffer -= n;
        left -= n;
    }
}

void jpeg_reading::read_header()
{
    jpeg_create_decompress(&info_);
    created_ = true;
    info_.src = &source_;
    // The Exif segments, for the orientation: libjpeg holds each whole (a segment is at most 64 KiB).
    jpeg_save_markers(&info_, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info_, TRUE);
}

int jpeg_reading::orientation() const
{
    for (jpeg_saved_marker_ptr marker = info_.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1) {
            const int found = planeview::exif_orientation(std::span(marker->data, marker->data_length));
            if (found != 1)
                return found;
        }
    return 1;
}

photo_decode_result jpeg_reading::decode(planeview::photo_sink& sink, std::string& problem)
{
    if (!guarded([&] { read_header(); }))
        return failed(problem);
    problem = planeview::photo_size_problem(info_.image_width, info_.image_height);
    if (!problem.empty())
        return photo_decode_result::refused;
    if (info_.jpeg_color_space == JCS_CMYK || info_.jpeg_color_space == JCS_YCCK) {
        problem = "a CMYK JPEG, which is not read";
        return photo_decode_result::refused;
    }
    const bool gray = info_.jpeg_color_space == JCS_GRAYSCALE;
    info_.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    info_.dct_method = JDCT_ISLOW;
    info_.do_fancy_upsampling = TRUE;
    if (!guarded([&] { jpeg_start_decompress(&info_); }))
        return failed(problem);

    const std::uint32_t width = info_.output_width;
    const std::uint32_t height = info_.output_height;
    const std::size_t pixel_bytes = gray ? 1 : 3;
    const std::size_t row_bytes = width * pixel_bytes;
    if (static_cast<std::size_t>(info_.output_components) != pixel_bytes) {
        problem = "unsupported colour space";
        return photo_decode_result::refused;
    }
    const int turn = orientation();
    const planeview::photo_size upright = planeview::oriented_size(width, height, turn);
    if (!sink.begin(upright.width, upright.height, gray ? planeview::photo_layout::gray8 : planeview::photo_layout::rgb8,
                    problem))
        return photo_decode_result::refused;

    if (turn == 1) {
        std::vector<std::uint8_t> row(row_bytes);
        JSAMPROW rows[] = {row.data()};
        const bool read = guarded([&] {
            while (info_.output_scanline < height) {
                jpeg_read_scanlines(&info_, rows, 1);
                sink.add_row(row);
            }
        });
        return read ? photo_decode_result::decoded : failed(problem);
    }
    // Turned: the rows of the upright photo are whole only once every stored row is.
    const std::span<std::uint8_t> whole = sink.whole_photo(row_bytes * height);
    const bool read = guarded([&] {
        while (info_.output_scanline < height) {
            JSAMPROW rows[] = {whole.data() + info_.output_scanline * row_bytes};
            jpeg_read_scanlines(&info_, rows, 1);
        }
    });
    if (!read)
        return failed(problem);
    std::vector<std::uint8_t> row(upright.width * pixel_bytes);
    for (std::uint32_t y = 0; y < upright.height; ++y) {
        planeview::oriented_row(whole, width, height, pixel_bytes, turn, y, row);
        sink.add_row(row);
    }
    return photo_decode_result::decoded;
}

} // namespace

extern "C" __attribute__((visibility("default"))) photo_decode_result
planeview_jpeg_decode(planeview::byte_input& input, planeview::photo_sink& sink, std::string& problem)
{
    static_assert(std::is_same_v<decltype(&planeview_jpeg_decode), planeview::photo_decode_function>);
    return planeview::decode_within_module(problem, [&] {
        jpeg_reading reading(input);
        return reading.decode(sink, problem);
    });
}
