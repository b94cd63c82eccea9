// The side dialogs of the sign-in pages: the anti-fraud notice (5 s countdown, then it can be
// closed), the real-name QR dialog (QR code at once and hourly, messaging connected while open,
// closed by its button or a page), the registration-not-allowed page (only its back button
// works). Virtual time; a picture of each, with pixel checks of its state.

#include "account/AuthenticationQRCodeView.h"
#include "account/ForbidRegisterViewController.h"
#include "account/FraudWarningView.h"

#include "core/RequestModel.h"
#include "platform/Bundle.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVSuperView.h"

#include "TestSupport.h"
#include "UiFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::pixelIs;
using TestSupport::renderAndLoad;

namespace {

// Gives the top-level window holding the view as a KQWindow; null when the view is null or its
// top-level widget is not a KQWindow, so callers can ASSERT on it.
KQWindow *windowOf(QWidget *view) { return view ? qobject_cast<KQWindow *>(view->window()) : nullptr; }

// Builds a data URL of a solid-colour PNG, the form a QR reply carries, so a pixel check can tell
// which reply's picture is shown by its colour.
QString pngDataUrl(const QColor &fill, QSize size = QSize(40, 40))
{
    // RGB32 has no alpha channel, so the decoded picture's pixels compare exactly against the fill
    // colour.
    QImage img(size, QImage::Format_RGB32);
    img.fill(fill);
    QByteArray bytes;
    // The buffer writes into `bytes`; it must be opened for writing before save, or save fails and
    // the URL carries no picture.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // Base64 output is pure ASCII, so converting it with fromLatin1 loses nothing.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// A successful reply: Code 0 with the given payload, which the dialogs read from Data.
RequestModel dataModel(const QVariant &data)
{
    RequestModel m;
    m.Code = 0;
    m.Data = data;
    return m;
}

}  // namespace

// ---- the anti-fraud notice -------------------------------------------------------------------

TEST(FraudWarning, CountsDownFiveSecondsThenClosesWithItsMask)
{
    // The language is set before the notice is built, because the countdown titles below are
    // compared as literal English strings.
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    // QPointer turns null when the view is deleted, which is how the test later sees that closing
    // released it.
    QPointer<FraudWarningView> view = FraudWarningView::showOver(page.button);
    ASSERT_TRUE(view);
    QPointer<KQWindow> window = windowOf(view);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->mode(), KQWindow::Mode::ChildMask);
    ASSERT_TRUE(window->maskView());
    // The mask matches the central widget's size, so every part of the page under the notice is
    // covered.
    EXPECT_EQ(window->maskView()->size(), page.window.centralWidget()->size());  // the page is covered
    EXPECT_EQ(view->size(), QSize(350, 192));

    // Opens at 5 (ASCII parentheses), disabled; one step a second; 0 is never shown.
    const struct { qint64 atMs; const char *title; bool enabled; } steps[] = {
        {0, "I got it(5)", false},   {999, "I got it(5)", false}, {1000, "I got it(4)", false},
        {4000, "I got it(1)", false}, {4999, "I got it(1)", false}, {5000, "I got it", true},
        {9000, "I got it", true},
    };
    // `now` holds the virtual time already advanced, so each row's absolute time becomes a delta;
    // for example, going from the 1000 row to the 4000 row advances 3000 ms.
    qint64 now = 0;
    for (const auto &s : steps) {
        TestSupport::scheduler().advance(s.atMs - now);
        now = s.atMs;
        SCOPED_TRACE(s.atMs);
        EXPECT_EQ(view->confirmBtn()->title(), QString::fromLatin1(s.title));
        EXPECT_EQ(view->confirmBtn()->isEnabled(), s.enabled);
        // The picture is taken only in the first row, while the button is still counting and
        // disabled.
        if (s.atMs == 0) {
            const QImage img = renderAndLoad(view, QStringLiteral("fraud-warning-counting"));
            EXPECT_TRUE(pixelIs(img, QPoint(5, 5), Qt::white));
            // The disabled button is drawn at half opacity: a pale theme blue, not the full one.
            const QColor mid = img.pixelColor(view->confirmBtn()->geometry().center() + QPoint(0, 10));
            EXPECT_GT(mid.red(), 0x40) << mid.name().toStdString();
        }
    }
    EXPECT_FALSE(view->isCounting());
    const QImage ready = renderAndLoad(view, QStringLiteral("fraud-warning-ready"));
    // The ready button is checked against the theme colour with a tolerance of 12, unlike the pale
    // disabled shade above.
    EXPECT_TRUE(pixelIs(ready, view->confirmBtn()->geometry().topLeft() + QPoint(10, 4), TRVColor::mainThemeColor(), 12));

    // processEvents lets the deferred deletion run, so both the window pointer and the mask found
    // by name are gone afterwards.
    QTest::mouseClick(view->confirmBtn(), Qt::LeftButton);
    TestSupport::processEvents();
    EXPECT_FALSE(window);  // closed and released
    EXPECT_FALSE(page.window.centralWidget()->findChild<TRVSuperView *>(QStringLiteral("KQWindowMask")));
}

// The view is built bare, with no window, so deleting it must also stop its countdown.
TEST(FraudWarning, ZhTitleAndTimerEndsWithTheView)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("zh_CN"));
    auto *view = new FraudWarningView;
    // The expected title is the translated text with the ASCII "(5)" appended, the same form the
    // English test reads.
    EXPECT_EQ(view->confirmBtn()->title(), TRVLocalized(QStringLiteral("I got it")) + QStringLiteral("(5)"));
    // This digit string is expected in the text whatever the language, and the English opening
    // words must be absent.
    EXPECT_TRUE(view->titleLbl()->text().contains(QStringLiteral("110")));
    EXPECT_FALSE(view->titleLbl()->text().startsWith(QStringLiteral("Be wary")));  // translated
    const QImage img = renderAndLoad(view, QStringLiteral("fraud-warning-zh"));
    EXPECT_FALSE(img.isNull());
    delete view;
    // Ten seconds pass after deletion; the test passes only if no pending tick touches the freed
    // view.
    TestSupport::scheduler().advance(10000);  // a deleted notice's ticks never run
}

// ---- the real-name QR dialog -----------------------------------------------------------------

class RealNameDialog : public ::testing::Test
{
protected:
    // Swaps in fake services that only record each callback, so each test answers a request by
    // hand, in any order, or never.
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        AuthenticationQRCodeView::Services s;
        s.fetchQrCode = [this](AuthenticationQRCodeView::Answer a) { qrAnswers.push_back(std::move(a)); };
        s.fetchImToken = [this](AuthenticationQRCodeView::Answer a) { tokenAnswers.push_back(std::move(a)); };
        s.connectServer = [this] { ++connects; };
        s.logoutIM = [this] { ++logouts; };
        AuthenticationQRCodeView::setServices(s);
    }
    // One Answer is appended per QR request, so the vector's size counts the fetches made so far.
    std::vector<AuthenticationQRCodeView::Answer> qrAnswers;
    std::vector<AuthenticationQRCodeView::Answer> tokenAnswers;
    int connects = 0;
    int logouts = 0;
};

TEST_F(RealNameDialog, FetchesAtOnceThenHourlyAndShowsTheServicesCode)
{
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QPointer<AuthenticationQRCodeView> view = AuthenticationQRCodeView::showOver(page.button);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->size(), QSize(498, 324));
    // The first fetch happens as the dialog opens, not after the first refresh period.
    EXPECT_EQ(qrAnswers.size(), 1u);  // at once, not after an hour
    ASSERT_TRUE(view->downloadCodeImage()->pixmap());
    EXPECT_FALSE(view->downloadCodeImage()->pixmap()->isNull());  // the built-in download code

    // Answering the first request with a dark PNG sets the authentication picture, whose pixel at
    // (70, 70) takes that colour.
    qrAnswers[0](dataModel(pngDataUrl(QColor(0x11, 0x22, 0x33))));
    ASSERT_TRUE(view->authenticationImage()->pixmap());
    EXPECT_EQ(view->authenticationImage()->pixmap()->toImage().pixelColor(70, 70), QColor(0x11, 0x22, 0x33));

    // Advancing one millisecond short of kRefreshMs and then the last millisecond shows that the
    // refresh fires exactly at the period.
    TestSupport::scheduler().advance(AuthenticationQRCodeView::kRefreshMs - 1);
    EXPECT_EQ(qrAnswers.size(), 1u);
    TestSupport::scheduler().advance(1);
    EXPECT_EQ(qrAnswers.size(), 2u);
    // A refused or unreadable reply keeps the picture shown.
    qrAnswers[1](std::nullopt);
    qrAnswers[1](dataModel(QStringLiteral("no comma")));
    qrAnswers[1](dataModel(QVariantMap{{QStringLiteral("Url"), QStringLiteral("x")}}));
    EXPECT_EQ(view->authenticationImage()->pixmap()->toImage().pixelColor(70, 70), QColor(0x11, 0x22, 0x33));

    const QImage img = renderAndLoad(view, QStringLiteral("real-name-dialog"));
    // The picture's geometry is relative to its background view, so the background's top-left is
    // added to get a point in the rendered image.
    const QPoint authCentre = view->authenticationBGView()->geometry().topLeft() + view->authenticationImage()->geometry().center();
    EXPECT_TRUE(pixelIs(img, authCentre, QColor(0x11, 0x22, 0x33)));
    EXPECT_TRUE(pixelIs(img, view->downloadBGView()->geometry().topLeft() + QPoint(5, 60), QColor(0xFA, 0xFA, 0xFA)));
    view->closeWindow();
}

TEST_F(RealNameDialog, MessagingConnectsWhateverTheTokenReplyAndEndsOnClose)
{
    // Variant 0 answers with a token, 1 with a refusal code, 2 with no reply; messaging must
    // connect once in every case.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        // The fixture's counters are shared by all passes, so they are reset on each pass.
        connects = logouts = 0;
        tokenAnswers.clear();
        TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
        QPointer<AuthenticationQRCodeView> view = AuthenticationQRCodeView::showOver(page.button);
        QPointer<KQWindow> window = windowOf(view);
        ASSERT_EQ(tokenAnswers.size(), 1u);
        EXPECT_EQ(connects, 0);  // after the token reply, not before
        RequestModel refused;
        refused.Code = 4001;
        if (variant == 0)
            tokenAnswers[0](dataModel(QStringLiteral("token")));
        else if (variant == 1)
            tokenAnswers[0](refused);
        else
            tokenAnswers[0](std::nullopt);  // transport failure
        EXPECT_EQ(connects, 1);
        // Closing (the close button, or a page on "ImDisconnect") ends messaging once.
        if (variant == 2)
            view->closeWindow();
        else
            QTest::mouseClick(view->closeBtn(), Qt::LeftButton);
        // A second closeWindow after the first close must not end messaging again; logouts stays
        // at 1.
        view->closeWindow();
        EXPECT_EQ(logouts, 1);
        // Processing events runs the deferred deletion, after which the window, the view and the
        // mask must all be gone.
        TestSupport::processEvents();
        EXPECT_FALSE(window);
        EXPECT_FALSE(view);
        EXPECT_FALSE(page.window.centralWidget()->findChild<TRVSuperView *>(QStringLiteral("KQWindowMask")));
    }
}

TEST_F(RealNameDialog, LateRepliesAfterTheDialogIsGoneChangeNothing)
{
    // Even built without being shown, the dialog fetches at once, giving the single request
    // answered after its deletion.
    auto *view = new AuthenticationQRCodeView;
    ASSERT_EQ(qrAnswers.size(), 1u);
    delete view;
    qrAnswers[0](dataModel(pngDataUrl(Qt::red)));  // must not touch the deleted view
    // Three refresh periods pass with no new request, so the refresh timer died with the view.
    TestSupport::scheduler().advance(3 * AuthenticationQRCodeView::kRefreshMs);
    EXPECT_EQ(qrAnswers.size(), 1u);  // the refresh ended with the dialog

    // Closed but not yet released: a late reply shows nothing either.
    TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
    QPointer<AuthenticationQRCodeView> shown = AuthenticationQRCodeView::showOver(page.button);
    ASSERT_TRUE(shown);
    ASSERT_EQ(qrAnswers.size(), 2u);
    shown->closeWindow();
    // Closing may already have released the dialog; the late reply is only checked while it still
    // exists.
    if (shown) {
        qrAnswers[1](dataModel(pngDataUrl(Qt::red)));
        // The check passes when there is no picture, an empty one, or one not painted red, meaning
        // the late reply was ignored.
        EXPECT_TRUE(!shown->authenticationImage()->pixmap() || shown->authenticationImage()->pixmap()->isNull()
                    || shown->authenticationImage()->pixmap()->toImage().pixelColor(70, 70) != QColor(Qt::red));
    }
}

TEST_F(RealNameDialog, ATokenReplyAfterTheDialogClosedConnectsNothing)
{
    // Closed (messaging ended) and then the token reply: messaging stays ended, whatever the
    // reply, the dialog released or not yet.
    for (bool released : {false, true}) {
        SCOPED_TRACE(released);
        connects = logouts = 0;
        tokenAnswers.clear();
        TestSupport::ButtonMainWindow page(QSize(350, 490), QStringLiteral("page"));
        QPointer<AuthenticationQRCodeView> view = AuthenticationQRCodeView::showOver(page.button);
        ASSERT_EQ(tokenAnswers.size(), 1u);
        view->closeWindow();
        EXPECT_EQ(logouts, 1);
        if (released) {
            TestSupport::processEvents();
            // Sending the pending DeferredDelete events forces deleteLater to run, so the
            // `released` pass really has no dialog.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_FALSE(view);
        }
        // Both a token and a failure arrive after messaging ended; neither may connect.
        tokenAnswers[0](dataModel(QStringLiteral("token")));
        tokenAnswers[0](std::nullopt);
        EXPECT_EQ(connects, 0);
    }
}

// ---- the registration-not-allowed page -------------------------------------------------------

TEST(ForbidRegister, CoversThePageOnlyTheBackButtonWorksAndBackRevealsThePage)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    // The telephone comes from the bundle info, the one source the contact line reads it from.
    Bundle::mainBundle().setInfoForTesting(QJsonObject{{QStringLiteral("CUSTOMER_SERVICE_TEL"), QStringLiteral("400-881-0000/9501234")}});
    for (int width : {350, 500}) {
        SCOPED_TRACE(width);
        TestSupport::ButtonMainWindow host(QSize(width, 490), QStringLiteral("page"));
        QWidget *page = host.window.centralWidget();
        int pageClicks = 0;
        // Counts clicks on the page's own button, to show that the covered page receives none
        // while the sheet is up.
        QObject::connect(host.button, &QPushButton::clicked, [&] { ++pageClicks; });
        QPointer<ForbidRegisterViewController> forbid = ForbidRegisterViewController::presentOver(page);
        ASSERT_TRUE(forbid);
        // Waits for the present animation plus a 200 ms margin, so the geometries read below are
        // the final ones.
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 200);
        TestSupport::processEvents();
        EXPECT_EQ(forbid->geometry(), page->rect());
        EXPECT_EQ(forbid->contentView()->geometry(), forbid->rect());
        EXPECT_EQ(forbid->backBtn()->pos(), QPoint(50, 4));
        // The description reaches 10 px past each side: x is -10 and its width is the page width
        // plus 20.
        EXPECT_EQ(forbid->descriptionLbl()->x(), -10);
        EXPECT_EQ(forbid->descriptionLbl()->width(), width + 20);
        EXPECT_LT(forbid->forbidImgView()->geometry().bottom(), forbid->descriptionLbl()->y());
        // QRect::bottom() is inclusive, hence +1: the contact line ends exactly 20 px above the
        // sheet's bottom.
        EXPECT_EQ(forbid->contactUsLbl()->geometry().bottom() + 1, forbid->height() - 20);

        // Clicks on the content and on the description must not fall through to the page's button.
        QTest::mouseClick(forbid->contentView(), Qt::LeftButton, {}, QPoint(width / 2, 200));
        QTest::mouseClick(forbid->descriptionLbl(), Qt::LeftButton);
        EXPECT_EQ(pageClicks, 0);
        {  // a picture at each width
            const QImage img = renderAndLoad(forbid, width == 350 ? QStringLiteral("registration-not-allowed")
                                                                   : QStringLiteral("registration-not-allowed-500"));
            EXPECT_TRUE(pixelIs(img, QPoint(5, 200), Qt::white));
            // The picture: its pale fill above the centre (the stroke crosses the centre).
            EXPECT_TRUE(pixelIs(img, forbid->forbidImgView()->geometry().center() + QPoint(0, -25), QColor(0xE8, 0xF0, 0xFE), 20));
            // Somewhere in the contact line the telephone is drawn in the theme colour.
            const QRect line = forbid->contactUsLbl()->geometry();
            // Scans the contact line for the first pixel that is strongly blue with low red and
            // green, and stops once one is found.
            bool themed = false;
            for (int x = line.left(); x <= line.right() && !themed; ++x)
                for (int y = line.top(); y <= line.bottom() && !themed; ++y) {
                    const QColor c = img.pixelColor(x, y);
                    themed = c.blue() > 180 && c.red() < 80 && c.green() < 140;
                }
            EXPECT_TRUE(themed);
        }
        QTest::mouseClick(forbid->backBtn(), Qt::LeftButton);
        // The dismiss animation also needs its full duration before the controller is released.
        TestSupport::scheduler().advance(TRVPresentAnimator::kDurationMs + 200);
        TestSupport::processEvents();
        EXPECT_FALSE(forbid);  // dismissed; the page shows again
        // After dismissal the page's button takes clicks again, proving the sheet no longer covers
        // it.
        QTest::mouseClick(host.button, Qt::LeftButton);
        EXPECT_EQ(pageClicks, 1);
    }
}

TEST(ForbidRegister, ContactLineColoursOnlyTheTelephone)
{
    Bundle::mainBundle().setLanguage(QStringLiteral("en"));
    // The telephone holds markup characters, to check that they are escaped rather than rendered.
    const QString line = ForbidRegisterViewController::contactLine(QStringLiteral("400<b>/1"));
    EXPECT_TRUE(line.startsWith(TRVLocalized(QStringLiteral("CallUs")).toHtmlEscaped()));
    // The telephone appears escaped, inside the single coloured span at the end of the line.
    EXPECT_TRUE(line.endsWith(QStringLiteral("<span style=\"color:#035BED\">400&lt;b&gt;/1</span>")));
    // The colour appears once, so only the telephone is coloured and the "call us" text is not.
    EXPECT_EQ(line.count(QStringLiteral("#035BED")), 1);
}
