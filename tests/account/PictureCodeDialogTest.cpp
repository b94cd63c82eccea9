// The picture-code dialog's sound form: open and disabled while the page's code request runs; the
// completion's outcome decides (3009 stays with a new picture, anything else closes); an empty
// field sends nothing; a picture of the wrong-answer state.

#include "account/GraphicVerificationView.h"

#include "core/RequestModel.h"
#include "platform/Bundle.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

namespace {

const QColor kPicture(0x33, 0x99, 0x33);

RequestModel pictureReply(int n)
{
    QImage img(80, 26, QImage::Format_RGB32);
    img.fill(kPicture);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    RequestModel m;
    m.Code = 0;
    m.Data = QVariantMap{{QStringLiteral("GIFBase64"), QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64())},
                         {QStringLiteral("Key"), QStringLiteral("key-%1").arg(n)}};
    return m;
}

class PictureCodeDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        GraphicVerificationView::setFetch([this](std::function<void(const std::optional<RequestModel> &)> done) {
            ++fetches;
            done(pictureReply(fetches));
        });
    }
    void TearDown() override { GraphicVerificationView::setFetch(nullptr); }

    /// A dialog in a shown KQWindow whose confirm keeps the completion.
    GraphicVerificationView *open()
    {
        auto *d = new GraphicVerificationView;
        window = std::make_unique<KQWindow>(d);
        window->runChild(nullptr);
        d->confirmBlock = [this](const QString &key, const QString &code, GraphicVerificationView::Done done) {
            sent << key + QLatin1Char('/') + code;
            completion = std::move(done);
        };
        d->cancelBlock = [this] { ++closes; };
        return d;
    }

    int fetches = 0;
    int closes = 0;
    QStringList sent;
    GraphicVerificationView::Done completion;
    std::unique_ptr<KQWindow> window;
};

}  // namespace

TEST_F(PictureCodeDialog, TheRequestsOutcomeDecides)
{
    struct Case
    {
        const char *name;
        int code;
        bool taken;  // the dialog took it: open, emptied, a new picture
    };
    for (const Case &c : {Case{"3009", 3009, true}, Case{"0", 0, false}, Case{"other", 3040, false}, Case{"failure", -1, false}}) {
        SCOPED_TRACE(c.name);
        closes = 0;
        sent.clear();
        GraphicVerificationView *d = open();
        d->verificationTf()->setText(QStringLiteral("aB12"));
        d->confirmHandler();
        ASSERT_EQ(sent, QStringList{d->key() + QStringLiteral("/aB12")});
        EXPECT_TRUE(d->isBusy());
        for (QWidget *w : {static_cast<QWidget *>(d->confirmBtn()), static_cast<QWidget *>(d->cancelBtn()),
                           static_cast<QWidget *>(d->imgBtn()), static_cast<QWidget *>(d->verificationTf())})
            EXPECT_FALSE(w->isEnabled());
        d->closeWindow();  // Esc or a stray close while in flight: nothing
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(closes, 0);

        const int before = fetches;
        EXPECT_EQ(completion(c.code), c.taken);
        EXPECT_FALSE(d->isBusy());
        EXPECT_EQ(window->isVisible(), c.taken);
        EXPECT_EQ(closes, c.taken ? 0 : 1);
        EXPECT_EQ(fetches, before + (c.taken ? 1 : 0));
        if (c.taken) {
            EXPECT_TRUE(d->verificationTf()->text().isEmpty());
            EXPECT_TRUE(d->confirmBtn()->isEnabled());
            EXPECT_EQ(d->key(), QStringLiteral("key-%1").arg(fetches));
        }
        EXPECT_FALSE(completion(0));  // once only: a second report changes nothing
        EXPECT_EQ(closes, c.taken ? 0 : 1);
        window.reset();
    }
}

TEST_F(PictureCodeDialog, AnEmptyFieldSendsNothingAndAStaleCompletionIsIgnored)
{
    GraphicVerificationView *d = open();
    const int before = fetches;
    d->confirmHandler();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(d->isBusy());
    EXPECT_EQ(fetches, before + 1);  // the wrong-answer path
    EXPECT_TRUE(window->isVisible());

    // A 3009, then a second answer: the first request's late report does not end the second.
    d->verificationTf()->setText(QStringLiteral("ab12"));
    d->confirmHandler();
    GraphicVerificationView::Done first = completion;
    EXPECT_TRUE(first(3009));
    d->verificationTf()->setText(QStringLiteral("cd34"));
    d->confirmHandler();
    EXPECT_FALSE(first(0));
    EXPECT_TRUE(d->isBusy());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(completion(0));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PictureCodeDialog, WrongAnswerPicture)
{
    GraphicVerificationView *d = open();
    d->verificationTf()->setText(QStringLiteral("ab12"));
    d->confirmHandler();
    ASSERT_TRUE(completion(3009));
    const QString path = TestSupport::renderToPng(window.get(), QStringLiteral("picture_code_wrong_answer"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    const qreal dpr = img.width() / qreal(window->width());
    auto at = [&](QWidget *w, QPoint p) {
        const QPoint q = w->mapTo(window.get(), p);
        return img.pixelColor(int(q.x() * dpr), int(q.y() * dpr));
    };
    // The new picture at its own size, centred 20 below the title; OK in the theme blue.
    EXPECT_EQ(d->imgView()->geometry(), QRect((350 - 80) / 2, d->titleLbl()->geometry().bottom() + 1 + 20, 80, 26));
    EXPECT_EQ(at(d->imgView(), QPoint(40, 13)), kPicture);
    EXPECT_EQ(at(d->confirmBtn(), QPoint(46, 4)), TRVColor::mainThemeColor());
    EXPECT_TRUE(d->verificationTf()->text().isEmpty());
    EXPECT_EQ(at(d, QPoint(10, 120)), QColor(Qt::white));
}

TEST_F(PictureCodeDialog, DialogKitControlsInTheirPlacesAndTheirClicksReachTheHandlers)
{
    GraphicVerificationView *d = open();
    // The title centred 30 from the top; the picture button and the picture 20 below it; the
    // field 20 below the button; OK right 72, Cancel left 72, both 18 above the bottom.
    const QRect title = d->titleLbl()->geometry();
    EXPECT_EQ(title.top(), 30);
    EXPECT_LE(qAbs(title.center().x() - 350 / 2), 1);
    EXPECT_EQ(d->imgBtn()->geometry(), QRect(125, title.bottom() + 1 + 20, 100, 30));
    EXPECT_EQ(d->verificationTf()->geometry(), QRect(115, d->imgBtn()->geometry().bottom() + 1 + 20, 120, 24));
    EXPECT_EQ(d->confirmBtn()->geometry(), QRect(350 - 72 - 92, 228 - 18 - 30, 92, 30));
    EXPECT_EQ(d->cancelBtn()->geometry(), QRect(72, 228 - 18 - 30, 92, 30));
    EXPECT_EQ(d->closeBtn()->geometry().right() + 1, 350 - 16);
    EXPECT_EQ(d->closeBtn()->y(), 16);

    // A press and release on the picture (it lets the click through to its button) fetches anew.
    const int before = fetches;
    QTest::mouseClick(d->imgBtn(), Qt::LeftButton);
    EXPECT_EQ(fetches, before + 1);
    // OK with an empty field: the wrong-answer path, nothing sent.
    QTest::mouseClick(d->confirmBtn(), Qt::LeftButton);
    EXPECT_EQ(fetches, before + 2);
    EXPECT_TRUE(sent.isEmpty());
    // OK with an answer hands it to the page.
    d->verificationTf()->setText(QStringLiteral("ab12"));
    QTest::mouseClick(d->confirmBtn(), Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{QStringLiteral("key-%1/ab12").arg(fetches)});
    ASSERT_TRUE(completion);
    EXPECT_TRUE(completion(3009));  // wrong: open again, enabled
    // Cancel closes and runs the cancel block once.
    QTest::mouseClick(d->cancelBtn(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(PictureCodeDialog, FilterEmptiesOnAnyOtherCharacterAndCutsFiveOrMoreToFour)
{
    GraphicVerificationView *d = open();
    struct Case { const char *typed; bool paste; const char *kept; };
    const Case cases[] = {
        {"ab-", false, ""},         // the hyphen drops the whole text
        {"a1B2", false, "a1B2"},    // four letters or digits stay
        {"abcdef", false, "abcd"},  // typed: each fifth character is cut
        {"abcdef", true, "abcd"},   // pasted: the first four stay
        {"x y", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        d->verificationTf()->clear();
        if (c.paste) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
            QTest::keySequence(d->verificationTf(), QKeySequence::Paste);
        } else {
            QTest::keyClicks(d->verificationTf(), QString::fromLatin1(c.typed));
        }
        EXPECT_EQ(d->verificationTf()->text(), QString::fromLatin1(c.kept));
    }
}

TEST_F(PictureCodeDialog, EachRequestsWindowGoesWhenItCloses)
{
    // The sign-in pages ask once per SMS-code request: every window they open goes once closed
    // (cancelled, or confirmed and answered), so none piles up hidden behind the page.
    QMainWindow host;
    auto *page = new QWidget;
    host.setCentralWidget(page);
    host.resize(350, 490);
    host.show();
    auto pictureWindows = [] {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            n += qobject_cast<KQWindow *>(w) && w->findChild<GraphicVerificationView *>() ? 1 : 0;
        return n;
    };
    auto settle = [] {
        TestSupport::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    GraphicVerificationView::Done done;
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        GraphicVerificationView::askOver(page, [&](const QString &, const QString &, GraphicVerificationView::Done d) { done = std::move(d); });
        ASSERT_EQ(pictureWindows(), 1);
        auto *dialog = host.findChild<GraphicVerificationView *>();
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if ((dialog = w->findChild<GraphicVerificationView *>()))
                    break;
        }
        ASSERT_TRUE(dialog);
        if (request == 1) {
            dialog->verificationTf()->setText(QStringLiteral("ab12"));
            QTest::mouseClick(dialog->confirmBtn(), Qt::LeftButton);
            ASSERT_TRUE(done);
            EXPECT_FALSE(done(0));  // sent: the dialog closes, the page reports
        } else {
            QTest::mouseClick(dialog->cancelBtn(), Qt::LeftButton);
        }
        settle();
        EXPECT_EQ(pictureWindows(), 0);
    }
}
