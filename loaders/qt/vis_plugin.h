// The Qt 5 image plugin of stream files: format "vis", media type image/x-vistrel, read only.
#pragma once

#include <QtGui/QImageIOPlugin>

namespace planeview {

class vis_plugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "vis.json")

public:
    // CanRead for the format "vis" asked by name; with a device, its first bytes decide, whatever
    // the format asked for, so that a file named .vis that holds another format is left to its own
    // plugin and one that is nothing is refused as an unsupported format.
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

} // namespace planeview
