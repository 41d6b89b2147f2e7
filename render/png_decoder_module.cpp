// The PNG module's entry: libpng's sequential reader, a row at a time, behind the one symbol the module
// exports. The transforms are those that libpng's simplified reading sets for 8-bit RGB(A) output, so
// that the pixels are the ones a whole-photo read of the file gives.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <type_traits>
#include <vector>

#include <png.h>

#include "render/photo_frame.h"
#include "render/photo_decoder.h"

namespace {

using planeview::photo_decode_result;

// What the file's header says, as far as the reading needs it.
struct photo_header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool alpha = false;  // an alpha channel, or transparency by tRNS
};

// One photo's reading: libpng's state over the input, and how its last call ended. libpng reports a
// failure by a long jump back into guarded(), so the steps run there hold no object with a destructor.
class png_reading {
public:
    explicit png_reading(planeview::byte_input& input) : input_(input)
    {
        png_ = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, this, on_error, on_warning, this, allocate, release);
        if (png_) {
            info_ = png_create_info_struct(png_);
            png_set_read_fn(png_, this, read_bytes);
        }
    }
    ~png_reading() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    png_reading(const png_reading&) = delete;
    png_reading& operator=(const png_reading&) = delete;

    photo_decode_result decode(planeview::photo_sink& sink, std::string& problem);

private:
    // Runs step; false when libpng gave up on the file (why in message_).
    template <class Step>
    bool guarded(const Step& step)
    {
        if (setjmp(png_jmpbuf(png_)))  // NOLINT(cert-err52-cpp): libpng reports its errors by longjmp
            return false;
        step();
        return true;
    }

    photo_decode_result failed(std::string& problem) const
    {
        problem = out_of_memory_ ? "out of memory" : message_;
        return out_of_memory_ ? photo_decode_result::out_of_memory : photo_decode_result::refused;
    }

    void read_header(photo_header& header);
    std::size_t set_transforms(const photo_header& header, int& passes);

    static void on_error(png_structp png, png_const_charp message)
    {
        png_reading& self = *static_cast<png_reading*>(png_get_error_ptr(png));
        std::snprintf(self.message_, sizeof self.message_, "%s", message);
        png_longjmp(png, 1);
    }
    // As in the simplified reading: what libpng can go on from is no failure.
    static void on_warning(png_structp, png_const_charp) {}
    // libpng's and zlib's allocations, noted when one fails.
    static png_voidp allocate(png_structp png, png_alloc_size_t size)
    {
        void* memory = std::malloc(size);
        if (!memory)
            static_cast<png_reading*>(png_get_mem_ptr(png))->out_of_memory_ = true;
        return memory;
    }
    static void release(png_structp, png_voidp memory) { std::free(memory); }
    static void read_bytes(png_structp png, png_bytep data, size_t length);

    planeview::byte_input& input_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    std::size_t bytes_read_ = 0;
    bool out_of_memory_ = false;
    char message_[160] = "cannot be read";
};

void png_reading::read_bytes(png_structp png, png_bytep data, size_t length)
{
    png_reading& self = *static_cast<png_reading*>(png_get_io_ptr(png));
    std::size_t got = 0;
    bool unreadable = false;
    try {
        got = self.input_.read(std::span(data, length));
    } catch (const std::bad_alloc&) {
        self.out_of_memory_ = true;
    } catch (const std::exception&) {
        unreadable = true;
    }
    // libpng's error is raised outside the handlers, which a long jump must not leave.
    if (self.out_of_memory_)
        png_error(png, "out of memory");
    if (unreadable)
        png_error(png, "cannot be read");
    self.bytes_read_ += got;
    if (self.bytes_read_ > planeview::photo_most_file_bytes)
        png_error(png, planeview::photo_file_problem);
    if (got < length)
        png_error(png, "file cut short");
}

void png_reading::read_header(photo_header& header)
{
    png_set_benign_errors(png_, 1);
    // Only the chunks that make the pixels are read (IHDR, PLTE, tRNS, IDAT, IEND and the colour ones).
    static const png_byte colour_chunks[] = {'b', 'K', 'G', 'D', 0, 'c', 'H', 'R', 'M', 0, 'g', 'A', 'M', 'A', 0,
                                             'i', 'C', 'C', 'P', 0, 's', 'B', 'I', 'T', 0, 's', 'R', 'G', 'B', 0};
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, colour_chunks, sizeof colour_chunks / 5);
    png_read_info(png_, info_);
    header.width = png_get_image_width(png_, info_);
    header.height = png_get_image_height(png_, info_);
    header.alpha = (png_get_color_type(png_, info_) & PNG_COLOR_MASK_ALPHA) != 0 ||
                   png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
}

// 8-bit RGB or RGBA rows, as the simplified reading sets them up: palette and low depths expanded,
// tRNS to alpha, gray to RGB, 16-bit samples (linear unless the file says otherwise) scaled to sRGB
// 8-bit, alpha left unassociated. Gives the bytes of a row; passes, how many times the rows come.
std::size_t png_reading::set_transforms(const photo_header& header, int& passes)
{
    const int colour_type = png_get_color_type(png_, info_);
    const bool deep = png_get_bit_depth(png_, info_) == 16;
    png_set_expand(png_);
    if ((colour_type & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png_);
    png_set_alpha_mode_fixed(png_, PNG_ALPHA_PNG, deep ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (deep)
        png_set_scale_16(png_);
    png_set_alpha_mode_fixed(png_, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    const std::size_t channels = header.alpha ? 4 : 3;
    const std::size_t row_bytes = png_get_rowbytes(png_, info_);
    if (png_get_bit_depth(png_, info_) != 8 || png_get_channels(png_, info_) != channels ||
        row_bytes != channels * header.width)
        png_error(png_, "unsupported transformation");
    return row_bytes;
}

photo_decode_result png_reading::decode(planeview::photo_sink& sink, std::string& problem)
{
    if (!info_)
        return failed(problem);
    photo_header header;
    if (!guarded([&] { read_header(header); }))
        return failed(problem);
    problem = planeview::photo_size_problem(header.width, header.height);
    if (!problem.empty())
        return photo_decode_result::refused;
    int passes = 1;
    std::size_t row_bytes = 0;
    if (!guarded([&] { row_bytes = set_transforms(header, passes); }))
        return failed(problem);
    const auto layout = header.alpha ? planeview::photo_layout::rgba8 : planeview::photo_layout::rgb8;
    if (!sink.begin(header.width, header.height, layout, problem))
        return photo_decode_result::refused;

    if (passes == 1) {
        std::vector<std::uint8_t> row(row_bytes);
        const bool read = guarded([&] {
            for (std::uint32_t y = 0; y < header.height; ++y) {
                png_read_row(png_, row.data(), nullptr);
                sink.add_row(row);
            }
        });
        return read ? photo_decode_result::decoded : failed(problem);
    }
    // Interlaced: each pass fills in more of every row, so the rows are whole only after the last.
    const std::span<std::uint8_t> whole = sink.whole_photo(row_bytes * header.height);
    const bool read = guarded([&] {
        for (int pass = 0; pass < passes; ++pass)
            for (std::uint32_t y = 0; y < header.height; ++y)
                png_read_row(png_, whole.data() + y * row_bytes, nullptr);
    });
    if (!read)
        return failed(problem);
    for (std::uint32_t y = 0; y < header.height; ++y)
        sink.add_row(whole.subspan(y * row_bytes, row_bytes));
    return photo_decode_result::decoded;
}

} // namespace

extern "C" __attribute__((visibility("default"))) photo_decode_result
planeview_png_decode(planeview::byte_input& input, planeview::photo_sink& sink, std::string& problem)
{
    static_assert(std::is_same_v<decltype(&planeview_png_decode), planeview::photo_decode_function>);
    return planeview::decode_within_module(problem, [&] {
        png_reading reading(input);
        return reading.decode(sink, problem);
    });
}
