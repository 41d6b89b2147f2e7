// Reads one stream file from a Qt device as the picture that planeview --tall saves: 640 x 450 pixels
// of QImage::Format_Grayscale8, every screen row twice. The bytes are read in blocks and handed to
// stream_image, which decodes and draws them through the render core; reading stops once the
// picture's rows are whole, so that memory stays constant whatever follows.
#pragma once

#include <QtGui/QImageIOHandler>

namespace planeview {

class vis_handler final : public QImageIOHandler {
public:
    static constexpr const char* format_name = "vis";

    // Whether device's next bytes begin as a stream file does, peeked without consuming them. A
    // sequential device that has fewer bytes yet is waited for, within a bound.
    static bool canRead(QIODevice* device);

    bool canRead() const override;
    bool read(QImage* image) override;
    bool supportsOption(ImageOption option) const override;
    // Size (640 x 450) and ImageFormat without decoding, once the device begins as a stream file does.
    QVariant option(ImageOption option) const override;
};

} // namespace planeview
