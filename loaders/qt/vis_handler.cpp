#include "loaders/qt/vis_handler.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QIODevice>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "loaders/stream_image.h"
#include "machine/pixels.h"

namespace planeview {
namespace {

// What a refused file lacks, said in the category planeview.vis (warnings on, as Qt's own are).
const QLoggingCategory& vis_log()
{
    static const QLoggingCategory category("planeview.vis", QtWarningMsg);
    return category;
}

// Bytes read from the device at a time.
constexpr qint64 block_size = qint64{64} * 1024;
// The longest a read waits, in all, for a pipe or a process that has sent nothing more yet.
constexpr int wait_limit_ms = 10000;

std::span<const std::uint8_t> as_bytes(const char* data, qint64 size)
{
    return {reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(size)};
}

// Peeks at up to head.size() bytes. A sequential device that has fewer yet is waited for within the
// deadline: a process or a socket through waitForReadyRead, a pipe opened as a file through its own
// reads, which wait while it is open.
qint64 peek_head(QIODevice* device, std::span<char> head, const QDeadlineTimer& deadline)
{
    const auto wanted = static_cast<qint64>(head.size());
    qint64 peeked = device->peek(head.data(), wanted);
    while (peeked >= 0 && peeked < wanted && device->isSequential() && !deadline.hasExpired()) {
        const bool ready = device->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        const qint64 again = device->peek(head.data(), wanted);
        if (!ready && again <= peeked)
            break;
        peeked = again;
    }
    return peeked;
}

// Feeds the device's bytes to picture in blocks until its rows are whole or the device ends.
void read_picture(QIODevice* device, stream_image& picture)
{
    const QDeadlineTimer deadline(wait_limit_ms);
    auto block = std::make_unique<std::array<char, block_size>>();
    while (!picture.complete()) {
        const qint64 got = device->read(block->data(), block_size);
        if (got > 0) {
            picture.add(as_bytes(block->data(), got));
            continue;
        }
        // 0: a file or a buffer has ended, or a pipe or a process has sent nothing more yet.
        if (got < 0 || deadline.hasExpired() || !device->waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return;
    }
}

} // namespace

bool vis_handler::canRead(QIODevice* device)
{
    if (device == nullptr)
        return false;
    // peek() keeps the bytes for the next read, on a sequential device too.
    std::array<char, stream_signature_size> head{};
    const qint64 peeked = peek_head(device, head, QDeadlineTimer(wait_limit_ms));
    return peeked == static_cast<qint64>(head.size()) &&
           starts_like_stream(as_bytes(head.data(), static_cast<qint64>(head.size())));
}

bool vis_handler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat(format_name);
    return true;
}

bool vis_handler::read(QImage* image)
{
    if (!canRead(device())) {
        qCWarning(vis_log, "not a stream file: it does not begin with '@' and a sample or a marker");
        return false;
    }
    // Qt's callers are no place for an exception: a failed allocation is a picture not read.
    try {
        auto picture = std::make_unique<stream_image>();
        read_picture(device(), *picture);
        if (picture->rows() == 0) {
            qCWarning(vis_log, "the stream file ends before its first whole row");
            return false;
        }
        QImage result(stream_image::width, stream_image::height, QImage::Format_Grayscale8);
        if (result.isNull()) {
            qCWarning(vis_log, "no memory for a picture of %d x %d", stream_image::width, stream_image::height);
            return false;
        }
        picture->draw(pixel_format::gray8, result.bits(), static_cast<std::size_t>(result.bytesPerLine()));
        *image = std::move(result);
        return true;
    } catch (const std::exception& e) {
        qCWarning(vis_log, "cannot read the stream file: %s", e.what());
        return false;
    }
}

bool vis_handler::supportsOption(ImageOption option) const
{
    return option == Size || option == ImageFormat;
}

QVariant vis_handler::option(ImageOption option) const
{
    if (!supportsOption(option) || !canRead(device()))
        return {};
    if (option == Size)
        return QSize(stream_image::width, stream_image::height);
    return QImage::Format_Grayscale8;
}

} // namespace planeview
