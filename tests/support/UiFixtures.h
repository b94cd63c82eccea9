#pragma once
// Shared pieces of the UI tests: a shown main window whose whole content is one button, and pixel
// checks on the PNGs the tests render (so a rendering test fails when the state it shows is wrong,
// not only when the file cannot be written).

#include "TestSupport.h"

#include "uikit/CTToast.h"
#include "uikit/TRVMainWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>

namespace TestSupport {

/// The toasts on screen, in every top-level window: a toast goes to the window in front (the
/// meeting window while it is), so a test does not assume which one.
inline QList<CTToast *> toastWidgets()
{
    QList<CTToast *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        out << top->findChildren<CTToast *>();
    return out;
}

/// The texts of toastWidgets().
inline QStringList toastTexts()
{
    QStringList out;
    for (CTToast *t : toastWidgets())
        out << t->contentLabel()->text();
    return out;
}

/// A main window shown on the offscreen platform, its content one button filling it, so a test
/// can see whether clicks reach what lies under a toast, mask or child window.
struct ButtonMainWindow
{
    enum class Role { Plain, ApplicationMain };

    QMainWindow window;
    QPushButton *button = nullptr;

    ButtonMainWindow(QSize size, const QString &title, Role role = Role::Plain)
    {
        auto *content = new QWidget;
        button = new QPushButton(title, content);
        button->setGeometry(QRect(QPoint(0, 0), size));
        window.setCentralWidget(content);
        window.resize(size);
        window.show();
        QCoreApplication::processEvents();
        if (role == Role::ApplicationMain)
            TRVMainWindow::setMainWindow(&window);
    }
};

/// Renders `widget` with renderToPng and reads the written file back; a null image when either
/// step fails.
inline QImage renderAndLoad(QWidget *widget, const QString &name)
{
    const QString path = renderToPng(widget, name);
    return path.isEmpty() ? QImage() : QImage(path);
}

/// Whether `c` is `expected`, each channel within `tolerance` (alpha included). For scans over
/// many pixels: it builds no message (pixelIs's failure text, built for every pixel that differs,
/// made a whole-window scan take 40 s under the sanitizers).
inline bool colorNear(const QColor &c, const QColor &expected, int tolerance = 6)
{
    return std::abs(c.red() - expected.red()) <= tolerance && std::abs(c.green() - expected.green()) <= tolerance
           && std::abs(c.blue() - expected.blue()) <= tolerance && std::abs(c.alpha() - expected.alpha()) <= tolerance;
}

/// Whether the pixel at `p` of `image` is `expected`, each channel within `tolerance` (alpha
/// included); the failure names the colour found.
inline ::testing::AssertionResult pixelIs(const QImage &image, QPoint p, const QColor &expected, int tolerance = 6)
{
    if (image.isNull())
        return ::testing::AssertionFailure() << "no image";
    if (!image.rect().contains(p))
        return ::testing::AssertionFailure() << "(" << p.x() << "," << p.y() << ") lies outside the "
                                             << image.width() << "x" << image.height() << " image";
    const QColor c = image.pixelColor(p);
    if (colorNear(c, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << p.x() << "," << p.y() << ") is "
                                         << c.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

}  // namespace TestSupport
