// PNG output of the graphs; see pngimage.h.
#include "analysis/pngimage.h"

#include <QFile>
#include <QImage>

#include <png.h>

namespace zrv03 {

// Converts the image to RGBA bytes, has libpng write them in a single call and removes whatever a
// failed write left behind.
bool writePng(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    png_image out{};
    out.version = PNG_IMAGE_VERSION;
    out.width = png_uint_32(rgba.width());
    out.height = png_uint_32(rgba.height());
    out.format = PNG_FORMAT_RGBA;
    const QByteArray name = QFile::encodeName(path);
    // The stride is counted in components, which for 8-bit samples equals the bytes per line.
    const bool ok = png_image_write_to_file(&out, name.constData(), 0, rgba.constBits(),
                                            png_int_32(rgba.bytesPerLine()), nullptr) != 0;
    png_image_free(&out);
    if (!ok)
        QFile::remove(path);
    return ok;
}

} // namespace zrv03
