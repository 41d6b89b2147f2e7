// The PNG module's entry: libpng's simplified reading, behind the one symbol the module exports.
#include <new>
#include <type_traits>

#include <png.h>

#include "render/photo_frame.h"
#include "render/png_decoder.h"
#include "render/png_photo.h"

namespace {

// Releases libpng's state on every way out.
struct image_holder {
    png_image image{};
    image_holder() { image.version = PNG_IMAGE_VERSION; }
    ~image_holder() { png_image_free(&image); }
    image_holder(const image_holder&) = delete;
    image_holder& operator=(const image_holder&) = delete;
};

} // namespace

extern "C" __attribute__((visibility("default"))) bool planeview_png_decode(const std::uint8_t* bytes, std::size_t size,
                                                                            std::vector<std::uint8_t>& pixels,
                                                                            std::uint32_t& width, std::uint32_t& height,
                                                                            bool& alpha, std::string& problem)
{
    static_assert(std::is_same_v<decltype(&planeview_png_decode), planeview::png_decode_function>);
    try {
        image_holder holder;
        png_image& image = holder.image;
        if (!png_image_begin_read_from_memory(&image, bytes, size)) {
            problem = image.message;
            return false;
        }
        const std::uint64_t count = std::uint64_t{image.width} * image.height;
        if (count > planeview::png_most_pixels || !planeview::photo_framer::fits(image.width, image.height)) {
            problem = "image too large: " + std::to_string(image.width) + " x " + std::to_string(image.height);
            return false;
        }
        // Transparency is left to the framing, as the page's photos leave it, so that both darken a
        // pixel by its alpha alike (libpng would compose over black in linear light, brighter).
        alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
        image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        pixels.assign(PNG_IMAGE_SIZE(image), 0);
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            problem = image.message;
            return false;
        }
        width = image.width;
        height = image.height;
        return true;
    } catch (const std::bad_alloc&) {
        problem = "out of memory";
        return false;
    }
}
