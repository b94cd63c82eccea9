#include "PaintProbe.h"
#include "TestSupport.h"
#include "UiTestHelpers.h"

#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVViewHelpers.h"

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

/// The largest difference of one colour channel between two pictures of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 256;
    int most = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            most = std::max({most, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                             std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
    return most;
}

/// Gives `w` Qt's own drop shadow with the values its layer shadow has: the look the layer's
/// shadow keeps.
void useQtShadow(QWidget *w)
{
    auto *qt = new QGraphicsDropShadowEffect(w);
    qt->setColor(TRVLayer::shadowColor(w));
    qt->setBlurRadius(TRVLayer::shadowBlurRadius(w));
    qt->setOffset(TRVLayer::shadowOffset(w));
    w->setGraphicsEffect(qt);
}

}  // namespace

// The shadow of a layer with an opaque background is drawn from a picture of its shape; it must
// look as the blurred copy of the view that Qt's drop shadow draws. Each case is drawn both ways
// on one backdrop and compared pixel by pixel.
TEST(LayerShadow, LooksAsQtsDropShadowOfTheSameView)
{
    struct Case
    {
        const char *name;
        QSize size;
        double cornerRadius;
        QColor color;
        double blur;
        QPointF offset;
        bool squareChildOverCorner;  // an opaque child that covers a rounded corner
        int corners = TRVLayer::AllCorners;
    };
    QColor panelGrey;
    panelGrey.setRgbF(172 / 255.0, 172 / 255.0, 172 / 255.0, 0.4);
    const QList<Case> cases = {
        {"panel", {402, 186}, 3, panelGrey, 10, {0, 0}, false},
        {"panel, odd size", {401, 187}, 3, panelGrey, 10, {0, 0}, false},
        {"panel, title over its corners", {402, 330}, 3, panelGrey, 10, {0, 0}, true},
        {"alert window", {300, 200}, 4, QColor(0, 0, 0, 25), 1, {0, -1}, false},
        {"action view", {250, 120}, 0, QColor(0, 0, 0, 51), 2, {0, 0}, false},
        {"account view", {220, 64}, 8, QColor(199, 199, 199, 76), 3, {1, 1}, false},
        {"smaller than the corners' reach", {30, 18}, 3, panelGrey, 10, {0, 0}, false},
        {"long and thin", {600, 40}, 3, panelGrey, 10, {2, 1}, false},
        // The update sheets' panels: a picture over the top, only the lower corners rounded.
        {"lower corners rounded", {402, 186}, 8, panelGrey, 10, {0, 0}, true,
         TRVLayer::BottomLeft | TRVLayer::BottomRight},
    };
    for (const Case &c : cases) {
        QWidget host;
        host.resize(c.size.width() + 80, 2 * c.size.height() + 120);
        TRVView::setBackgroundColor(&host, QColor(0xEE, 0xF1, 0xF6));
        QWidget *views[2];
        for (int i = 0; i < 2; ++i) {
            auto *v = new QWidget(&host);
            v->setGeometry(40, 40 + i * (c.size.height() + 40), c.size.width(), c.size.height());
            TRVLayer::setWantsLayer(v, true);
            TRVLayer::setBackgroundColor(v, Qt::white);
            TRVLayer::setCornerRadius(v, c.cornerRadius);
            TRVLayer::setMaskedCorners(v, c.corners);
            TRVLayer::setShadow(v, c.color, c.blur, c.offset);
            if (c.squareChildOverCorner) {
                auto *title = new QWidget(v);
                title->setGeometry(0, 0, c.size.width(), 60);
                TRVView::setBackgroundColor(title, Qt::white);
            }
            auto *text = new QLabel(QStringLiteral("Version update"), v);
            text->move(30, 20);
            views[i] = v;
        }
        useQtShadow(views[1]);
        UiTest::showOffscreen(&host);
        const QImage all = host.grab().toImage();
        const int margin = int(c.blur) + 4;
        const auto around = [&](QWidget *v) {
            return all.copy(v->geometry().adjusted(-margin, -margin, margin, margin));
        };
        // A child that covers a rounded corner changes the shape a little (3 levels of 255 at most).
        const bool coveredRoundCorner = c.squareChildOverCorner && c.corners == TRVLayer::AllCorners;
        EXPECT_LE(largestDifference(around(views[0]), around(views[1])), coveredRoundCorner ? 3 : 2) << c.name;
    }
}

// The update dialog as a user sees it, with the layer's shadow and with Qt's, presented over a
// main view.
TEST(LayerShadow, UpdateDialogLooksAsBefore)
{
    QWidget presenter;
    presenter.resize(800, 560);
    TRVView::setBackgroundColor(&presenter, QColor(0xEE, 0xF1, 0xF6));
    UiTest::showOffscreen(&presenter);
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        auto *a = TRVBaseAlertController::alertControllerWithTitle(QStringLiteral("Version update"),
                                                                  QStringLiteral("A new version is ready."));
        a->addAction(TRVAlertAction::actionWithTitle(QStringLiteral("Cancel"), 1, {}));
        a->addAction(TRVAlertAction::actionWithTitle(QStringLiteral("Update"), 2, {}));
        TRVPresentation::presentViewController(&presenter, a, TRVPresentAnimator::create());
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 100);
        TestSupport::processEvents();
        ASSERT_TRUE(TRVLayer::hasShadow(a->panel().alertView));
        if (i == 1)
            useQtShadow(a->panel().alertView);
        pictures[i] = presenter.grab().toImage();
        // The dialog is on screen: its panel's white in the middle.
        EXPECT_EQ(pictures[i].pixelColor(400, 200), QColor(Qt::white)) << i;
        if (i == 0)
            TestSupport::renderToPng(&presenter, QStringLiteral("layer_shadow_update_dialog"));
        delete a;
    }
    // Its title and buttons views cover the panel's rounded corners: 3 levels of 255 at most.
    EXPECT_LE(largestDifference(pictures[0], pictures[1]), 3);
}

// A layer-backed view with an opaque background paints straight into its window's buffer; its
// shadow comes from a kept picture. Qt's drop shadow painted the view (and everything in it) into
// a new buffer at every paint and blurred that: on a dialog's first showing 15-25 ms of main
// thread. A view that does not cover its bounds keeps that way: its shadow follows its pixels.
TEST(LayerShadow, OpaqueLayerPaintsStraightIntoTheWindowsBuffer)
{
    struct Case
    {
        const char *name;
        QColor background;  // invalid: no layer background
        bool straight;
    };
    const QList<Case> cases = {
        {"opaque layer", Qt::white, true},
        {"clear layer", QColor(255, 255, 255, 0), false},
        {"half-clear layer", QColor(255, 255, 255, 128), false},
        {"no background", QColor(), false},
    };
    for (const Case &c : cases) {
        QWidget host;
        host.resize(500, 300);
        auto *v = new QWidget(&host);
        v->setGeometry(50, 50, 400, 200);
        TRVLayer::setWantsLayer(v, true);
        if (c.background.isValid())
            TRVLayer::setBackgroundColor(v, c.background);
        TRVLayer::setCornerRadius(v, 3);
        TRVLayer::setShadow(v, QColor(0, 0, 0, 100), 10, QPointF(0, 0));
        auto *probe = new TestSupport::PaintProbe(v, QColor(30, 90, 200));
        probe->setGeometry(10, 10, 100, 50);
        UiTest::showOffscreen(&host);
        const QPixmap shot = host.grab();
        EXPECT_EQ(probe->deviceSize == shot.size(), c.straight) << c.name << " painted on " << probe->deviceSize.width()
                                                                << "x" << probe->deviceSize.height();
    }
}
