#pragma once
// Images by name: the one lookup over the images the client ships (resources/images, drawn by
// scripts/draw-ui-images.py). A name without an image gives a null pixmap and an error line.

#include <QIcon>
#include <QPixmap>
#include <QString>

class TRVImages
{
public:
    /// The image named `name` (":/images/<name>.png"), or a null pixmap (logged) when there is none.
    static QPixmap imageNamed(const QString &name);
    /// The application's icon (our own drawing) in the sizes 16 to 256: set on the application,
    /// hence on its windows and its tray entry.
    static QIcon applicationIcon();
};
