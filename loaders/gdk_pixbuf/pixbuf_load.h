// One incremental load of a stream file for gdk-pixbuf: the bytes in pieces of any size, the picture in
// a GdkPixbuf of 640 x 450 RGB pixels as planeview --tall saves the screen. The size is announced as
// soon as the signature is seen; a size of 0 asked for then (a query of the size alone) ends the load
// there, and later bytes are not looked at.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#undef GDK_PIXBUF_ENABLE_BACKEND

#include "loaders/stream_image.h"

namespace planeview {

class pixbuf_load {
public:
    // Any of the functions may be null.
    pixbuf_load(GdkPixbufModuleSizeFunc size_func, GdkPixbufModulePreparedFunc prepared_func,
                GdkPixbufModuleUpdatedFunc updated_func, gpointer user_data);
    ~pixbuf_load();
    pixbuf_load(const pixbuf_load&) = delete;
    pixbuf_load& operator=(const pixbuf_load&) = delete;

    // The next bytes of the file. False, with error set (error may be null), for a file that is no
    // stream file; nothing is looked at after that.
    bool add(std::span<const std::uint8_t> bytes, GError** error);
    // The end of the file: the picture of the rows it held. False, with error set, when it held no whole
    // row or was no stream file.
    bool finish(GError** error);

private:
    enum class stage { head, picture, size_only, refused };

    bool start_picture(GError** error);
    void draw_picture();
    bool refuse(GError** error, int code, const char* message);

    GdkPixbufModuleSizeFunc size_func_;
    GdkPixbufModulePreparedFunc prepared_func_;
    GdkPixbufModuleUpdatedFunc updated_func_;
    gpointer user_data_;

    stage stage_ = stage::head;
    int refusal_code_ = GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    const char* refusal_ = nullptr;
    std::array<std::uint8_t, stream_signature_size> head_{};
    std::size_t head_held_ = 0;
    stream_image image_;
    GdkPixbuf* pixbuf_ = nullptr;
    bool drawn_ = false;
};

} // namespace planeview
