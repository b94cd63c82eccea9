// The terms agreement box and the privacy agreement dialog: links per language and wording, the
// box's block on clicks only, the dialog's OK / Cancel / close order in a modal run; pictures.

#include "account/TermsAndPolicyView.h"

#include "core/TRVConfigInfoModel.h"
#include "core/TRVLoginManager.h"
#include "platform/Bundle.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVLinkLabel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

QString pageBase()
{
    TRVLoginManager &m = TRVLoginManager::sharedManager();
    return m.configInfoModel() ? m.configInfoModel()->app : QString();
}

struct LanguageScope
{
    explicit LanguageScope(const QString &l) { TRVLoginManager::sharedManager().setLanguage(l); }
    ~LanguageScope() { TRVLoginManager::sharedManager().setLanguage(QString()); }
};

void whileModal(const std::function<void()> &action) { QMetaObject::invokeMethod(qApp, action, Qt::QueuedConnection); }

}  // namespace

TEST(TermsAndPolicyViewTest, LinksFollowTheLanguageCodeInBothWordings)
{
    // The bundle language stays English for every case, so the sentence is always the English
    // wording while only the login manager's language changes the links' code.
    Bundle::mainBundle().setLanguage("en");
    const QString app = pageBase();
    struct Case
    {
        const char *language;
        const char *code;
    };
    for (const Case &c : {Case{"zh-Hans-CN", "zh-CN"}, Case{"zh-Hans", "zh-CN"}, Case{"zh-Hant-TW", "zh-TW"},
                          Case{"en-GB", "en-US"}, Case{"fr-FR", "en-US"}}) {
        // Both wordings must give the same two links; only the visible sentence differs, by the
        // trailing trial-account clause in the join wording.
        for (bool join : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 join=%2").arg(c.language).arg(join).toStdString());
            // The scope is declared before the view so the view is built under that language, and
            // it is destroyed after the view, resetting the language before the next case.
            LanguageScope scope(QString::fromLatin1(c.language));
            TermsAndPolicyView view;
            if (join)
                view.setJoinViewText();
            // The order is Privacy Policy, then Terms of Service. For example, "en-GB" gives app +
            // "/app/privacy?en-US", and "zh-Hans" maps to "zh-CN" just as "zh-Hans-CN" does.
            const QList<QPair<QString, QString>> expected{
                {QStringLiteral("Privacy Policy"), app + QStringLiteral("/app/privacy?") + c.code},
                {QStringLiteral("Terms of Service"), app + QStringLiteral("/app/terms?") + c.code}};
            EXPECT_EQ(view.links(), expected);
            // The label text carries link markup, so it is turned into plain text to compare only
            // the words a user sees.
            const QString shown = QTextDocumentFragment::fromHtml(view.label()->text()).toPlainText();
            const QString plain = QStringLiteral("I have read and agree to the Privacy Policy and the Terms of Service");
            EXPECT_EQ(shown, join ? plain + QStringLiteral(", or open a trial account") : plain);
        }
    }
    // The code is the whole query, with no key; no language gives an empty query.
    EXPECT_EQ(TermsAndPolicyView::addresses(QStringLiteral("https://a"), QString()),
              qMakePair(QStringLiteral("https://a/app/privacy?"), QStringLiteral("https://a/app/terms?")));
}

TEST(TermsAndPolicyViewTest, BlockRunsOnClicksOnlyAndTheBoxStoresNothing)
{
    TermsAndPolicyView view;
    view.resize(300, 35);
    view.show();
    int runs = 0;
    QList<bool> seen;
    // The block records agreed() at the moment it runs, so each entry is the state right after
    // that click.
    view.selectBlock = [&] {
        ++runs;
        seen << view.agreed();
    };
    // Setting the state from code must not run the block; runs is still 0 after both calls.
    view.setAgreed(true);  // a page's setting
    view.setAgreed(false);
    EXPECT_EQ(runs, 0);
    // The state is false after the second setAgreed, so the first click turns it true and the
    // second turns it back to false, giving {true, false}.
    QTest::mouseClick(view.agreeButton(), Qt::LeftButton);
    QTest::mouseClick(view.agreeButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seen, (QList<bool>{true, false}));
    // The sentence starts 6 right of the box (never touching it) and fills the rest.
    EXPECT_EQ(view.label()->geometry(), QRect(20, 0, 280, 35));
}

// Of the four cases, only OK with a confirm block logs "confirm". Cancel, the close box, and OK
// without a block only end the modal run.
TEST(PrivacyAgreementViewTest, OkClosesThenRunsTheBlockBeforeRunModalReturns)
{
    struct Case
    {
        const char *name;
        int action;  // 0 OK, 1 Cancel, 2 close box, 3 OK without a block
        QStringList expected;
    };
    for (const Case &c : {Case{"ok", 0, {"confirm (closed)", "runModal returned"}},
                          Case{"cancel", 1, {"runModal returned"}}, Case{"close box", 2, {"runModal returned"}},
                          Case{"ok without block", 3, {"runModal returned"}}}) {
        SCOPED_TRACE(c.name);
        // The view is created on the heap and handed to the window built on the next line; the
        // window lives on the stack for one iteration.
        auto *view = new PrivacyAgreementView;
        KQWindow window(view);
        QStringList log;
        if (c.action != 3)
            view->confirmBlock = [&] {
                // The modal run was told to end and the window is closed; runModal has not returned yet.
                log << (!window.isVisible() ? "confirm (closed)" : "confirm (too early)");
            };
        // runModal blocks until the dialog ends, so the click is queued first and runs only once
        // the modal event loop processes events.
        whileModal([&] {
            // Actions 0 and 3 both click OK; case 3 differs only in having no confirmBlock.
            KQButton *b = c.action == 1 ? view->cancelButton() : c.action == 2 ? view->closeButton() : view->confirmButton();
            QTest::mouseClick(b, Qt::LeftButton);
        });
        window.runModal();
        log << "runModal returned";
        EXPECT_EQ(log, c.expected);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(PrivacyAgreementViewTest, LinksAndLayout)
{
    // Expected addresses are built on the same base as the view, so they match whether or not a
    // config model is loaded.
    const QString app = pageBase();
    struct Case
    {
        const char *language;
        const char *policy;
        const char *terms;
    };
    for (const Case &c : {Case{"en", "'Talvorine User Privacy Policy'", "'Talvorine Software License and Service Agreement'"},
                          Case{"zh_CN", "《Talvorine用户隐私政策》", "《Talvorine软件许可及服务协议》"},
                          Case{"zh_TW", "《Talvorine用戶隱私政策》", "《Talvorine軟體許可及服務協議》"}}) {
        SCOPED_TRACE(c.language);
        // Here the bundle language picks the link words, and the addresses carry no language code,
        // unlike the terms box.
        Bundle::mainBundle().setLanguage(c.language);
        PrivacyAgreementView view;
        const QList<QPair<QString, QString>> expected{
            {QString::fromUtf8(c.policy), app + QStringLiteral("/agreement/privacy.html")},
            {QString::fromUtf8(c.terms), app + QStringLiteral("/agreement/terms.html")}};
        EXPECT_EQ(view.contentLabel()->placedLinks(), expected);
    }
    // The language is reset to English so the layout checks below and later tests see the English
    // wording.
    Bundle::mainBundle().setLanguage("en");
    PrivacyAgreementView view;
    EXPECT_EQ(view.size(), QSize(350, 190));
    // The non-breaking spaces keep the three words of the title together on one line.
    EXPECT_EQ(view.titleLabel()->text(), QStringLiteral("Terms\u00A0of\u00A0Service"));
    EXPECT_EQ(view.titleLabel()->y(), 30);
    // QRect::bottom() is top + height - 1, so "+ 21" leaves 20 empty rows between the title and
    // the content.
    EXPECT_EQ(view.contentLabel()->geometry(), QRect(25, view.titleLabel()->geometry().bottom() + 21, 300, 60));
    // 350 - 72 - 92 = 186, which puts OK's right edge 72 from the dialog's right side and mirrors
    // Cancel at x 72. Both buttons span y 142..171, which leaves 18 rows below them in the
    // 190-high view.
    EXPECT_EQ(view.confirmButton()->geometry(), QRect(350 - 72 - 92, 142, 92, 30));
    EXPECT_EQ(view.cancelButton()->geometry(), QRect(72, 142, 92, 30));
}

TEST(AgreementPictures, BothWordingsAndTheDialog)
{
    Bundle::mainBundle().setLanguage("en");
    pageBase();
    for (bool join : {false, true}) {
        // The page is a plain white background, so any non-white pixel comes from the view.
        QWidget page;
        page.setFixedSize(320, 60);
        page.setAutoFillBackground(true);
        QPalette pal = page.palette();
        pal.setColor(QPalette::Window, Qt::white);
        page.setPalette(pal);
        auto *view = new TermsAndPolicyView(&page);
        view->setGeometry(10, 10, 300, 45);
        if (join)
            view->setJoinViewText();
        // The box is ticked only in the join picture, so the two pictures show both states of the
        // box.
        view->setAgreed(join);
        page.show();
        const QString path = TestSupport::renderToPng(
            &page, join ? QStringLiteral("terms_and_policy_join") : QStringLiteral("terms_and_policy_plain"));
        ASSERT_FALSE(path.isEmpty());
        const QImage img(path);
        ASSERT_FALSE(img.isNull());
        // dpr scales logical coordinates to image pixels. For example, a 640-pixel-wide image of
        // the 320-wide page gives 2, so logical (5, 58) is read at (10, 116).
        const qreal dpr = img.width() / qreal(page.width());
        // Some link-blue pixels in the sentence (the two links), none outside the view.
        int blue = 0;
        // The scan covers the view's rows (10..54) and the columns from just after the box to the
        // view's right edge. A pixel counts as link blue when its blue is above 180 and its red is
        // below 90.
        for (int y = 10; y < 55; ++y)
            for (int x = 24; x < 310; ++x) {
                const QColor p = img.pixelColor(int(x * dpr), int(y * dpr));
                if (p.blue() > 180 && p.red() < 90)
                    ++blue;
            }
        EXPECT_GT(blue, 20);
        // The point (5, 58) lies outside the view's 10..309 × 10..54 area, so it must stay the
        // page's white.
        EXPECT_EQ(img.pixelColor(int(5 * dpr), int(58 * dpr)), QColor(Qt::white));
        // Between the box (10..23) and the sentence's first ink: a white gap of at least 4, along
        // the box's height.
        int inkAt = -1;
        // inkAt is the first column from 24 where any pixel in the box's rows 10..23 has lightness
        // below 230. It stays -1 if none does, and -1 also fails the check below.
        for (int x = 24; x < 60 && inkAt < 0; ++x)
            for (int y = 10; y < 24 && inkAt < 0; ++y)
                if (img.pixelColor(int(x * dpr), int(y * dpr)).lightness() < 230)
                    inkAt = x;
        // A result of 28 or more means columns 24..27 are white, which is the 4-pixel gap.
        EXPECT_GE(inkAt, 28) << (join ? "join" : "plain");
    }

    auto *dialog = new PrivacyAgreementView;
    KQWindow window(dialog);
    // runNormal shows the window without a modal loop, so rendering continues on this thread.
    window.runNormal();
    const QString path = TestSupport::renderToPng(&window, QStringLiteral("privacy_agreement_view"));
    ASSERT_FALSE(path.isEmpty());
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    const qreal dpr = img.width() / qreal(window.width());
    // (46, 3) in a 92×30 button is its horizontal middle near the top edge. OK must be filled with
    // the theme colour there, and Cancel must be white.
    const QPoint ok = dialog->confirmButton()->mapTo(&window, QPoint(46, 3));
    EXPECT_EQ(img.pixelColor(int(ok.x() * dpr), int(ok.y() * dpr)), TRVColor::mainThemeColor());
    const QPoint cancel = dialog->cancelButton()->mapTo(&window, QPoint(46, 3));
    EXPECT_EQ(img.pixelColor(int(cancel.x() * dpr), int(cancel.y() * dpr)), QColor(Qt::white));
    // (10, 130) lies in the left margin, left of the content that starts at x 25 and above the
    // buttons at y 142.
    const QPoint blank = dialog->mapTo(&window, QPoint(10, 130));
    EXPECT_EQ(img.pixelColor(int(blank.x() * dpr), int(blank.y() * dpr)), QColor(Qt::white));
    window.close();
}
