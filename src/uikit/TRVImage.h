#pragma once
// Image constructors. A null pixmap stands for "no image".

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QUrl>

class TRVImage
{
public:
    static QPixmap newImage() { return QPixmap(); }
    /// The image the bytes encode, or a null pixmap when they are not an image.
    static QPixmap initWithData(const QByteArray &data);
    /// A transparent image of `size`.
    static QPixmap initWithSize(const QSize &size);
    /// The image in a local file (file: URL or Qt resource). Other URLs give a null pixmap and
    /// an error line: nothing is fetched from the network here.
    static QPixmap initWithContentsOfURL(const QUrl &url);
};
