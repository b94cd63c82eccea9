#pragma once
// The system font at a size in points (points are Qt logical pixels in this client).

#include <QFont>
#include <QGuiApplication>

#include <cmath>

class TRVFont
{
public:
    static QFont systemFontOfSize(double points)
    {
        QFont f = QGuiApplication::font();
        f.setPixelSize(std::max(1, int(std::lround(points))));
        return f;
    }
};
