#include "loaders/gdk_pixbuf/pixbuf_load.h"

#include <algorithm>

#include "machine/pixels.h"

namespace planeview {

namespace {

constexpr const char* not_a_stream =
    "Not a stream file: it does not begin with '@' followed by a sample or a marker";
constexpr const char* no_row = "Stream file without a whole row of samples";

} // namespace

pixbuf_load::pixbuf_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                         GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data)
    : size_func_(size_func), prepared_func_(prepared_func), updated_func_(updated_func), user_data_(user_data)
{
}

pixbuf_load::~pixbuf_load()
{
    if (pixbuf_ != nullptr)
        g_object_unref(pixbuf_);
}

bool pixbuf_load::refuse(GError** error, int code, const char* message)
{
    stage_ = stage::refused;
    refusal_code_ = code;
    refusal_ = message;
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
    return false;
}

bool pixbuf_load::add(std::span<const std::uint8_t> bytes, GError** error)
{
    switch (stage_) {
    case stage::refused:
        return refuse(error, refusal_code_, refusal_);
    case stage::size_only:
        return true;
    case stage::picture:
        break;
    case stage::head: {
        const std::size_t taken = std::min(bytes.size(), head_.size() - head_held_);
        std::copy_n(bytes.begin(), taken, head_.begin() + static_cast<std::ptrdiff_t>(head_held_));
        head_held_ += taken;
        bytes = bytes.subspan(taken);
        if (head_held_ < head_.size())
            return true;
        if (!starts_like_stream(head_))
            return refuse(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, not_a_stream);
        if (!start_picture(error))
            return false;
        if (stage_ == stage::size_only)
            return true;
        image_.add(head_);
        break;
    }
    }
    image_.add(bytes);
    // Nothing after the picture's last row changes it: it is shown at once.
    if (image_.complete() && !drawn_)
        draw_picture();
    return true;
}

// The signature is seen: the size is told, and the pixbuf made and shown as the screen at power-up.
bool pixbuf_load::start_picture(GError** error)
{
    int width = stream_image::width;
    int height = stream_image::height;
    if (size_func_ != nullptr) {
        size_func_(&width, &height, user_data_);
        // A width or height of 0 asks for the size alone (gdk_pixbuf_get_file_info).
        if (width <= 0 || height <= 0) {
            stage_ = stage::size_only;
            return true;
        }
    }
    // The pixbuf stays at the file's own size whatever size was asked for: the loader scales it.
    pixbuf_ = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, stream_image::width, stream_image::height);
    if (pixbuf_ == nullptr)
        return refuse(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory for a stream file's picture");
    image_.draw(pixel_format::rgb8, gdk_pixbuf_get_pixels(pixbuf_), static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf_)));
    stage_ = stage::picture;
    if (prepared_func_ != nullptr)
        prepared_func_(pixbuf_, nullptr, user_data_);
    return true;
}

void pixbuf_load::draw_picture()
{
    image_.draw(pixel_format::rgb8, gdk_pixbuf_get_pixels(pixbuf_), static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf_)));
    drawn_ = true;
    if (updated_func_ != nullptr)
        updated_func_(pixbuf_, 0, 0, stream_image::width, stream_image::height, user_data_);
}

bool pixbuf_load::finish(GError** error)
{
    switch (stage_) {
    case stage::size_only:
        return true;
    case stage::refused:
        return refuse(error, refusal_code_, refusal_);
    case stage::head:
        return refuse(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, not_a_stream);
    case stage::picture:
        break;
    }
    if (image_.rows() == 0)
        return refuse(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, no_row);
    // A stream that ends early shows the rows it has, the rest of the screen as at power-up, as
    // planeview shows such a file.
    if (!drawn_)
        draw_picture();
    return true;
}

} // namespace planeview
