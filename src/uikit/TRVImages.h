#pragma once
// Images by name: the one lookup over the images the client ships (resources/images, drawn by
// scripts/draw-ui-images.py). A name without an image gives a null pixmap and an error line.

#include <QPixmap>
#include <QString>

class TRVImages
{
public:
    /// The image named `name` (":/images/<name>.png"), or a null pixmap (logged) when there is none.
    static QPixmap imageNamed(const QString &name);
};
