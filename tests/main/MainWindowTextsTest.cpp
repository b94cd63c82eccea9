// Every visible text of the main view, its account and settings menus, in each language of the
// string tables: each one is a text of the language's table (or the user's own data), never a raw
// id, and each fits its label or button in its widest state (a checkable tab's bold title).
// The main view with each menu open goes to PNGs with pixels asserted.

#include "BridgeFixture.h"

#include "core/TRVLoginManager.h"
#include "main/TRVMainNeighbours.h"
#include "main/TRVMainPopovers.h"
#include "main/TRVMainViewController.h"
#include "platform/Bundle.h"
#include "platform/VirtualTime.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVPullButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

namespace {

/// The translations of one table, each as a pattern (a format's argument matches any text).
QList<QRegularExpression> tablePatterns(const QString &table, QStringList *ids)
{
    QFile f(TestSupport::sourcePath(QStringLiteral("resources/translations/talvorine_%1.ts").arg(table)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << table.toStdString();
    QXmlStreamReader xml(&f);
    QList<QRegularExpression> out;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("message"))
            *ids << xml.attributes().value(QLatin1String("id")).toString();
        if (xml.name() != QLatin1String("translation"))
            continue;
        const QString t = xml.readElementText();
        QString pattern = QRegularExpression::escape(t);
        // escape() turns "%@" into "\\%\\@": both the mark and the letter come escaped.
        pattern.replace(QRegularExpression(QStringLiteral(R"(\\?%\\?(\d|@|d|s|ld|lu))")), QStringLiteral(".*"));
        out << QRegularExpression(QStringLiteral("^%1$").arg(pattern), QRegularExpression::DotMatchesEverythingOption);
    }
    return out;
}

struct Shown
{
    QWidget *widget;
    QString text;
};

/// The visible labels, buttons and fields with a text under `root` (root included).
QList<Shown> visibleTexts(QWidget *root)
{
    QList<Shown> out;
    QList<QWidget *> all = root->findChildren<QWidget *>();
    all.prepend(root);
    for (QWidget *w : all) {
        if (!w->isVisibleTo(root->window()) || !w->isVisible())
            continue;
        QString text;
        if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->text().isEmpty() ? e->placeholderText() : e->text();
        if (!text.trimmed().isEmpty())
            out << Shown{w, text};
    }
    return out;
}

/// The width the text has inside its widget; -1 when the widget wraps or elides by design.
int room(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (l->wordWrap())
            return -1;
        return l->contentsRect().width() - 2 * l->margin() - qMax(0, l->indent());
    }
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        int r = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        if (!b->icon().isNull())
            r -= b->iconSize().width() + 4;
        return r;
    }
    if (qobject_cast<QLineEdit *>(w))
        return -1;  // a field scrolls its text
    return w->contentsRect().width();
}

/// The widest the text gets: a checkable button's title may turn bold when it is checked.
int widest(QWidget *w, const QString &text)
{
    QFont f = w->font();
    int width = QFontMetrics(f).horizontalAdvance(text);
    auto *b = qobject_cast<QAbstractButton *>(w);
    if (b && b->isCheckable()) {
        f.setBold(true);
        width = qMax(width, QFontMetrics(f).horizontalAdvance(text));
    }
    return width;
}

class MainWindowTextsTest : public BridgeFixture
{
protected:
    void TearDown() override
    {
        delete vc;
        Bundle::mainBundle().setLanguage(QStringLiteral("en"));
        BridgeFixture::TearDown();
    }
    void makeView(const QString &language)
    {
        TRVLoginManager::sharedManager().setLanguage(language);
        Bundle::mainBundle().setLanguage(language);
        m_user->UserName = QStringLiteral("Lin Wei");
        TRVLoginManager::sharedManager().setHasToken(true);
        vc = new TRVMainViewController;
        vc->setAttribute(Qt::WA_DontShowOnScreen);
        vc->resize(1000, 640);
        vc->show();
        TestSupport::processEvents();
    }

    /// Checks every visible text under `root`; `where` names the view in messages.
    void checkTexts(QWidget *root, const QString &table, const char *where)
    {
        QStringList ids;
        const QList<QRegularExpression> patterns = tablePatterns(table, &ids);
        const QStringList userData = {m_user->UserName, m_user->UserName + QStringLiteral(" ▾")};
        const QList<Shown> shown = visibleTexts(root);
        EXPECT_FALSE(shown.isEmpty()) << where;
        for (const Shown &s : shown) {
            const QString name = s.widget->objectName().isEmpty() ? QString::fromLatin1(s.widget->metaObject()->className())
                                                                     : s.widget->objectName();
            const QString plain = Qt::mightBeRichText(s.text) ? QTextDocumentFragmentPlain(s.text) : s.text;
            const bool fromTable = std::any_of(patterns.begin(), patterns.end(),
                                               [&](const QRegularExpression &re) { return re.match(plain).hasMatch(); });
            EXPECT_TRUE(fromTable || userData.contains(plain))
                << where << " " << table.toStdString() << ": \"" << plain.toStdString() << "\" (" << name.toStdString()
                << ") is no text of the table" << (ids.contains(plain) ? " (a raw id)" : "");
            const int r = room(s.widget);
            if (r >= 0 && !Qt::mightBeRichText(s.text)) {
                EXPECT_LE(widest(s.widget, plain), r) << where << " " << table.toStdString() << ": \""
                                                      << plain.toStdString() << "\" (" << name.toStdString() << ") is cut";
            }
        }
    }

    static QString QTextDocumentFragmentPlain(const QString &html)
    {
        QString t = html;
        t.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        return t.trimmed();
    }

    /// The main view with the open menu painted where it stands on the screen, saved as a PNG.
    QImage shotWithPopover(QWidget *popover, const QString &name)
    {
        QImage img(vc->size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            vc->render(&p);
            if (popover)
                popover->render(&p, popover->mapToGlobal(QPoint(0, 0)) - vc->mapToGlobal(QPoint(0, 0)));
        }
        const QString path = TestSupport::outputDir() + QStringLiteral("/%1.png").arg(name);
        EXPECT_TRUE(img.save(path)) << path.toStdString();
        return img;
    }

    TRVMainViewController *vc = nullptr;
};

/// Counts the pixels darker than light grey inside `r` (text and lines drawn there).
int inkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    const QRect clipped = r.intersected(img.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            n += qGray(img.pixel(x, y)) < 160;
    return n;
}

}  // namespace

TEST_F(MainWindowTextsTest, EveryVisibleTextComesFromTheTableAndFits)
{
    for (const char *language : {"en", "zh_CN", "zh_TW"}) {
        SCOPED_TRACE(language);
        makeView(QString::fromLatin1(language));
        const QString table = Bundle::mainBundle().tableLanguage();
        ASSERT_EQ(table, QString::fromLatin1(language));

        for (int tab = 0; tab < 4; ++tab) {
            vc->updateButtonState(tab);
            checkTexts(vc, table, "main view");
        }
        TRVMainPopovers *p = vc->popovers();
        p->onIconClick(vc->iconView());
        ASSERT_TRUE(p->myPopover());
        checkTexts(p->myPopover(), table, "account menu");
        p->closePopover();
        TestSupport::scheduler().advance(TRVMainPopovers::kSettingsGuardMs + 100);
        p->onSettingClick(vc->settingButton());
        ASSERT_TRUE(p->myPopover());
        checkTexts(p->myPopover(), table, "settings menu");
        p->closePopover();
        TestSupport::scheduler().advance(TRVMainPopovers::kSettingsGuardMs + 100);
        delete vc;
        vc = nullptr;
    }
}

TEST_F(MainWindowTextsTest, PngsWithEachMenuOpen)
{
    for (const char *language : {"en", "zh_CN"}) {
        SCOPED_TRACE(language);
        makeView(QString::fromLatin1(language));
        TRVMainPopovers *p = vc->popovers();
        for (const char *menu : {"account", "settings"}) {
            const bool account = QLatin1String(menu) == QLatin1String("account");
            if (account)
                p->onIconClick(vc->iconView());
            else
                p->onSettingClick(vc->settingButton());
            QWidget *popover = p->myPopover();
            ASSERT_TRUE(popover);
            TestSupport::processEvents();
            const QImage img = shotWithPopover(popover, QStringLiteral("main-menu-%1-%2").arg(QLatin1String(menu), QLatin1String(language)));
            const QRect where(popover->mapToGlobal(QPoint(0, 0)) - vc->mapToGlobal(QPoint(0, 0)), popover->size());
            // The menu lies inside the window, right under its button with the right edges
            // aligned, and shows its entries (ink inside its rectangle).
            EXPECT_TRUE(img.rect().contains(where)) << menu;
            QWidget *button = account ? static_cast<QWidget *>(vc->iconView()) : vc->settingButton();
            const QRect b(button->mapToGlobal(QPoint(0, 0)) - vc->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_EQ(where.top(), b.bottom() + 1 + TRVMainPopovers::kPopoverGap) << menu;
            if (where.width() <= b.right() + 1)
                EXPECT_EQ(where.right(), b.right()) << menu;
            else
                EXPECT_EQ(where.left(), 0) << menu;
            EXPECT_GT(inkIn(img, where), 50) << menu;
            p->closePopover();
            TestSupport::scheduler().advance(TRVMainPopovers::kSettingsGuardMs + 100);
        }
        delete vc;
        vc = nullptr;
    }
}

TEST_F(MainWindowTextsTest, KeyboardFocusIsVisibleOnTheBarsButtons)
{
    makeView(QStringLiteral("en"));
    QApplication::setActiveWindow(vc);
    TestSupport::processEvents();
    // Shown and activated, no button of the bar has the focus (none shows the focus ground
    // before the keyboard moved there).
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(vc->tabButton(i)->hasFocus()) << "tab " << i;
    EXPECT_FALSE(vc->settingButton()->hasFocus());
    EXPECT_FALSE(vc->iconView()->hasFocus());
    QList<QWidget *> buttons = {vc->tabButton(1), vc->settingButton(), vc->iconView()};
    for (QWidget *b : buttons) {
        ASSERT_TRUE(b);
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << b->objectName().toStdString();
        vc->setFocus();
        const QImage before = b->grab().toImage();
        b->setFocus(Qt::TabFocusReason);
        TestSupport::processEvents();
        ASSERT_TRUE(b->hasFocus()) << b->objectName().toStdString();
        const QImage after = b->grab().toImage();
        // The focused button looks different (its ground turns light blue).
        int blue = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                blue += after.pixelColor(x, y) == QColor(0xdc, 0xe8, 0xfd);
        EXPECT_NE(before, after) << b->objectName().toStdString();
        EXPECT_GT(blue, after.width() * after.height() / 4) << b->objectName().toStdString();
    }
    // A click gives none of them the focus: no focus ground is left behind once its menu or
    // dialog has gone.
    for (QWidget *b : buttons) {
        vc->setFocus();
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        TestSupport::processEvents();
        EXPECT_FALSE(b->hasFocus()) << b->objectName().toStdString();
        vc->popovers()->closePopover();
        TestSupport::scheduler().advance(TRVMainPopovers::kSettingsGuardMs + 100);
    }
}

// The top bar shows the images the design names, drawn: the animated "loading_min", the
// management button's "guanlihoutai", the settings gear (its title only as the tooltip) and the
// update badge "update" inside it. The stand-ins before were filled boxes and the word "Setting".
TEST_F(MainWindowTextsTest, TheTopBarShowsItsNamedImages)
{
    makeView(QStringLiteral("en"));
    QLabel *loading = vc->loadImg();
    ASSERT_TRUE(loading->movie());
    EXPECT_TRUE(loading->movie()->isValid());
    EXPECT_GT(loading->movie()->frameCount(), 1);
    EXPECT_EQ(loading->size(), QSize(12, 12));

    QPushButton *gear = vc->settingButton();
    EXPECT_TRUE(gear->text().isEmpty());
    EXPECT_EQ(gear->toolTip(), qtTrId("Setting"));
    EXPECT_FALSE(gear->icon().isNull());
    vc->updateImg()->show();
    TestSupport::processEvents();

    QImage img(vc->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        vc->render(&p);
    }
    img.save(TestSupport::outputDir() + QStringLiteral("/main-top-bar-images.png"));
    const auto grey = [](QRgb c) { return qGray(c) > 110 && qGray(c) < 190 && qAbs(qRed(c) - qBlue(c)) < 40; };
    const auto light = [](QRgb c) { return qGray(c) > 230; };
    struct Row
    {
        const char *name;
        QWidget *widget;
        QPoint clear;  // a point inside the drawing that stays clear (the stand-ins filled it)
    };
    const Row rows[] = {
        {"guanlihoutai", vc->manageButton(), QPoint(9, 9)},
        {"gear", gear, gear->rect().center()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const QRect where(r.widget->mapTo(vc, QPoint(0, 0)), r.widget->size());
        int strokes = 0;
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                strokes += grey(img.pixel(x, y));
        EXPECT_GT(strokes, 20);
        EXPECT_TRUE(light(img.pixel(where.topLeft() + r.clear))) << std::hex << img.pixel(where.topLeft() + r.clear);
    }
    // The badge: a red dot, right edge 10 inside the gear's button, top 5.
    QLabel *badge = vc->updateImg();
    EXPECT_EQ(badge->geometry(), QRect(gear->width() - 10 - 8, 5, 8, 8));
    const QRgb dot = img.pixel(badge->mapTo(vc, badge->rect().center()));
    EXPECT_GT(qRed(dot), 200);
    EXPECT_LT(qGreen(dot), 120);
}

// The bar's kit buttons answer the keyboard as the pointer: Space on a tab switches to it, Space
// and click() on the name button open the account menu under it; the name's arrow points up while
// the menu is open and down again however the menu went.
TEST_F(MainWindowTextsTest, TheBarsKitButtonsAnswerTheKeyboardAndTheArrowFollowsTheMenu)
{
    makeView(QStringLiteral("en"));
    QApplication::setActiveWindow(vc);
    TestSupport::processEvents();
    TRVMainPopovers *p = vc->popovers();
    TRVPullButton *name = vc->iconView();
    EXPECT_EQ(name->pullButton()->text(), QStringLiteral("Lin Wei"));

    vc->tabButton(2)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(vc->tabButton(2), Qt::Key_Space);
    EXPECT_EQ(vc->currentIndex(), 2);
    EXPECT_TRUE(vc->tabButton(2)->isChecked());
    EXPECT_FALSE(vc->tabButton(0)->isChecked());
    QTest::keyClick(vc->tabButton(2), Qt::Key_Return);  // the shown tab: nothing
    EXPECT_EQ(vc->currentIndex(), 2);
    EXPECT_TRUE(vc->tabButton(2)->isChecked());

    struct Case
    {
        const char *how;
        std::function<void()> open;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Space, closed by the menu", [&] {
             name->setFocus(Qt::TabFocusReason);
             QTest::keyClick(name->pullButton(), Qt::Key_Space);
         }, [&] { p->closePopover(); }},
        {"click(), closed by a choice that dismisses", [&] { name->pullButton()->click(); },
         [&] { p->closePopover(); }},
        {"Return, closed by the button again", [&] {
             name->setFocus(Qt::TabFocusReason);
             QTest::keyClick(name->pullButton(), Qt::Key_Return);
         }, [&] { name->pullButton()->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        QApplication::setActiveWindow(vc);  // the offscreen platform leaves none active after a popup
        TestSupport::processEvents();
        c.open();
        QWidget *popover = p->myPopover();
        ASSERT_TRUE(popover && popover->isVisible());
        const QRect button(name->mapToGlobal(QPoint(0, 0)), name->size());
        EXPECT_EQ(popover->geometry().top(), button.bottom() + 1 + TRVMainPopovers::kPopoverGap);
        EXPECT_EQ(name->pullButton()->buttonState(), TRVAnswerButtonStateSelected) << "arrow up";
        c.close();
        TestSupport::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(p->myPopover() && p->myPopover()->isVisible());
        EXPECT_EQ(name->pullButton()->buttonState(), TRVAnswerButtonStateNormal) << "arrow down";
        TestSupport::scheduler().advance(TRVMainPopovers::kSettingsGuardMs + 100);
    }
}
