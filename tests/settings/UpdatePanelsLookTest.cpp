#include "PaintProbe.h"
#include "TestSupport.h"

#include "settings/TRVUpdateViews.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

// The sheets' panels carry the sheet's shadow (blur 10). They paint their white through the
// layer, so the shadow comes from a kept picture of their shape and they paint straight into the
// window's buffer; before, each paint rendered the panel into new buffers and blurred them.
TEST(UpdatePanelsLook, PanelsPaintStraightIntoTheWindowsBuffer)
{
    for (int kind = 0; kind < 2; ++kind) {
        QWidget host;
        host.resize(600, 400);
        QWidget *panel = kind == 0 ? static_cast<QWidget *>(new TRVProgressView(&host))
                                   : static_cast<QWidget *>(new TRVDownloadCompleteView(&host));
        panel->move(80, 80);
        TRVView::setTRVCorner(panel);
        EXPECT_EQ(TRVLayer::maskedCorners(panel), TRVLayer::BottomLeft | TRVLayer::BottomRight) << kind;
        auto *probe = new TestSupport::PaintProbe(panel);
        probe->setGeometry(150, 130, 40, 20);
        host.show();
        QCoreApplication::processEvents();
        const QPixmap shot = host.grab();
        EXPECT_EQ(probe->deviceSize, shot.size()) << kind;
    }
}
