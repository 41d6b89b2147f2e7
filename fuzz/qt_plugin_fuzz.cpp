// The Qt image plugin as Qt's programs use it, QImageReader on a QBuffer with the format "vis", against
// the program's own path: the bytes read as a stream (make_row_source), drawn by render_picture, read
// back with read_frame, every row twice in the gray palette. A read must fail exactly where the
// program's path has nothing to show: no stream signature at the start, or no whole row. The plugin
// is compiled in (Q_IMPORT_PLUGIN) and Qt's plugin folders are not searched, so that no other format's
// plugin takes the bytes.
#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QtPlugin>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "fuzz/require.h"
#include "loaders/stream_image.h"
#include "machine/frame.h"
#include "machine/pixels.h"
#include "render/memory_input.h"
#include "render/picture_render.h"
#include "render/row_source_factory.h"

// Registers the compiled-in plugin at start, before any input; nothing of it is caught or could be.
Q_IMPORT_PLUGIN(vis_plugin)  // NOLINT(cert-err58-cpp)

namespace {

using fuzzing::require;
using namespace planeview;

constexpr int width = 640;
constexpr int height = 450;

// The program's picture of bytes read as a stream: gray8 rows, each twice; false when no row is drawn.
bool program_picture(std::span<const std::uint8_t> bytes, std::uint8_t* pixels)
{
    memory_input input(bytes);
    std::string problem;
    const auto source = make_row_source(input_kind::stream, input, problem);
    require(source != nullptr, "no row source for a stream");
    static auto screen = std::make_unique<emulated_screen>();
    clear_screen(*screen);
    if (render_picture(*source, *screen) == 0)
        return false;
    const frame picture = read_frame(screen->memory);
    for (int y = 0; y < frame::height; ++y) {
        const auto levels = std::span(picture.levels).subspan(std::size_t{frame::width} * static_cast<std::size_t>(y),
                                                              frame::width);
        std::uint8_t* const first = &pixels[static_cast<std::size_t>(2 * y) * width];
        levels_to_pixels(levels, palette::gray, pixel_format::gray8, first);
        std::memcpy(first + width, first, width);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QCoreApplication::setLibraryPaths({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    static std::uint8_t expected[std::size_t{width} * height];
    const bool readable = starts_like_stream(bytes) && program_picture(bytes, expected);

    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "vis");
    reader.setAutoDetectImageFormat(false);
    const bool size_known = reader.size() == QSize(width, height);
    require(size_known == starts_like_stream(bytes), "the size is told where the signature is not, or not where it is");
    QImage image;
    const bool read = reader.read(&image);
    require(read == readable, readable ? "a picture the program shows is refused" : "a file to refuse is read");
    if (!read)
        return 0;
    require(image.width() == width && image.height() == height && image.format() == QImage::Format_Grayscale8,
            "the picture is not 640 x 450 grays");
    for (int y = 0; y < height; ++y)
        require(std::memcmp(image.constScanLine(y), expected + std::size_t{width} * static_cast<std::size_t>(y), width) == 0,
                "a pixel differs from the program's picture");
    return 0;
}
