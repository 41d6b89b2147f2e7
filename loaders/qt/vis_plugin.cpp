/*
 * Tells Qt from the name or the first bytes whether a stream file can be read, and makes the
 * vis_handler that reads it.
 */
#include "loaders/qt/vis_plugin.h"

#include "loaders/qt/vis_handler.h"

namespace planeview {

QImageIOPlugin::Capabilities vis_plugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (!format.isEmpty() && format != vis_handler::format_name)
        return {};
    if (device == nullptr)
        return format.isEmpty() ? Capabilities() : Capabilities(CanRead);
    // The signature check peeks at the device, which works only while it is open for reading.
    if (!device->isOpen() || !device->isReadable())
        return {};
    return vis_handler::canRead(device) ? Capabilities(CanRead) : Capabilities();
}

QImageIOHandler* vis_plugin::create(QIODevice* device, const QByteArray& format) const
{
    // Nothing is checked here: the handler's read() looks at the signature again. The caller owns
    // the handler.
    auto* handler = new vis_handler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray(vis_handler::format_name) : format);
    return handler;
}

} // namespace planeview
