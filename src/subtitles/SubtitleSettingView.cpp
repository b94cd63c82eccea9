/*
 * Builds the live-subtitles settings panel: three font-size choices, five colour swatches under a
 * movable marker and two position choices, each button carrying its stored value in a "tag"
 * property. The constructor lays the buttons out against right-aligned captions, marks what
 * SubtitlesStateModel holds and writes the model back. Each handler re-reads the model, changes
 * one field, saves it and then calls the matching block if one is set. Swatches map to colors() by
 * their index in m_swatches, and the marked swatch is found again from the marker's position
 * alone.
 */
#include "subtitles/SubtitleSettingView.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "subtitles/SubtitlesStateModel.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

#include <QApplication>
#include <QFontMetrics>
#include <QVariant>

namespace {
QFont settingFont(int px)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    return f;
}

// The key is localized, and adjustSize gives the label the size of its text, which the layout
// relies on to right-align buttons and centre them against it.
KQLabel *caption(QWidget *parent, const char *name, const QString &key, int px)
{
    auto *l = new KQLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setText(TRVLocalized(key));
    TRVDialog::styleLabel(l, TRVColor::colorWithHex(0x202020), px);
    l->adjustSize();
    return l;
}

KQButton *choice(QWidget *parent, const char *name, const QString &key, const QString &image, const QString &selected,
                 int px, quint64 colour, KQButton::ImagePosition pos, int tag)
{
    auto *b = new KQButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setTitle(TRVLocalized(key));
    b->setButtonFont(settingFont(px));
    b->setTextColor(TRVColor::colorWithHex(colour));
    b->setActiveTextColor(TRVColor::colorWithHex(colour));
    b->setButtonColor(Qt::transparent);
    b->setActiveButtonColor(Qt::transparent);
    b->setImage(TRVImages::imageNamed(image));
    b->setAlternateImage(TRVImages::imageNamed(selected));
    b->setImagePosition(pos);
    b->setProperty("tag", tag);
    // Natural size: the image and the title side by side (or stacked), with a small margin.
    const QFontMetrics fm(settingFont(px));
    // A button without an image is measured as if it had a 14 x 14 one.
    const QSize img = b->image().isNull() ? QSize(14, 14) : b->image().size();
    const int textW = fm.horizontalAdvance(b->title());
    // Image above: as wide as the wider of image and text plus 4, and as high as both stacked plus
    // 4. Image beside: image, a 6 gap, the text, then 4 more, so a 14-wide image with 30 of text
    // gives 54.
    if (pos == KQButton::ImageAbove)
        b->resize(qMax(img.width(), textW) + 4, img.height() + fm.height() + 4);
    else
        b->resize(img.width() + 6 + textW + 4, qMax(img.height(), fm.height()) + 4);
    return b;
}
}  // namespace

const QStringList &SubtitleSettingView::colors()
{
    // The order matches the swatches: the string at index i is the colour saved for m_swatches[i].
    static const QStringList c{QStringLiteral("#202020"), QStringLiteral("#ffffff"), QStringLiteral("#3992FF"),
                               QStringLiteral("#FFBD33"), QStringLiteral("#FF5234")};
    return c;
}

SubtitleSettingView::SubtitleSettingView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("SubtitleSettingView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    KQLabel *title = caption(this, "mainTitleLbl", QStringLiteral("Real time subtitles"), 16);
    KQLabel *fontTitle = caption(this, "fontTitleLbl", QStringLiteral("Font size"), 14);
    KQLabel *colorTitle = caption(this, "colorTitleLbl", QStringLiteral("Font color"), 14);
    KQLabel *positionTitle = caption(this, "positionTitleLbl", QStringLiteral("Font position"), 14);
    const QString fontNor = QStringLiteral("subtitles_font_nor"), fontSel = QStringLiteral("subtitles_font_sel");
    // The tags 16, 14 and 12 are the font sizes that are saved and matched against the stored
    // fontSize.
    m_fontBig = choice(this, "fontBigBtn", QStringLiteral("Large"), fontNor, fontSel, 14, 0x202020, KQButton::ImageLeft, 16);
    m_fontNormal = choice(this, "fontNormalBtn", QStringLiteral("Medium"), fontNor, fontSel, 14, 0x202020, KQButton::ImageLeft, 14);
    m_fontSmall = choice(this, "fontSmallBtn", QStringLiteral("Small"), fontNor, fontSel, 14, 0x202020, KQButton::ImageLeft, 12);
    m_fontNormal->setSelected(true);
    m_selView = new QWidget(this);
    m_selView->setObjectName(QStringLiteral("btnSelView"));
    // The marker is a 24 x 24 blue square, 2 larger on each side than a 20 x 20 swatch, so once
    // lowered behind a swatch it shows as a frame around it.
    m_selView->setStyleSheet(QStringLiteral("#btnSelView{background:#035BED;border-radius:6px;}"));
    m_selView->setAttribute(Qt::WA_StyledBackground, true);
    const char *names[] = {"blackBtn", "whiteBtn", "blueBtn", "orangeBtn", "redBtn"};
    const QColor fills[] = {Qt::black, Qt::white, TRVColor::colorWithHex(0x3992FF), TRVColor::colorWithHex(0xFFBD33),
                            TRVColor::colorWithHex(0xFF5234)};
    for (int i = 0; i < 5; ++i) {
        auto *b = new KQButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setTitle(QString());
        b->setButtonColor(fills[i]);
        b->setActiveButtonColor(fills[i]);
        // The white swatch gets a light grey border; the others get a white one.
        b->setBorderColor(i == 1 ? QColor(Qt::lightGray) : QColor(Qt::white));
        b->setActiveBorderColor(b->borderColor());
        b->setCornerRadius(4);
        b->setBorderWidth(1);
        b->resize(20, 20);
        m_swatches << b;
    }
    // The position tags 101 and 102 are the values saved as position.
    m_bottom = choice(this, "bottomBtn", QStringLiteral("Bottom"), QStringLiteral("subtitles_bottom_nor"),
                      QStringLiteral("subtitles_bottom_sel"), 12, 0x5A5A5A, KQButton::ImageAbove, 101);
    m_top = choice(this, "topBtn", QStringLiteral("Top"), QStringLiteral("subtitles_top_nor"), QStringLiteral("subtitles_top_sel"), 12,
                   0x5A5A5A, KQButton::ImageAbove, 102);
    m_bottom->setSelected(true);
    KQButton *close = TRVDialog::newCloseButton(this, kWidth);
    close->setObjectName(QStringLiteral("closeBtn"));
    close->move(kWidth - 16 - close->width(), 12);

    // Layout: captions right-aligned at the centre minus 55.
    title->move((kWidth - title->width()) / 2, 12);
    // Captions end at kWidth / 2 - 55; each row's buttons start 15 to the right of that line, and
    // the swatches start 20 to the right.
    const int captionRight = kWidth / 2 - 55;
    fontTitle->move(captionRight - fontTitle->width(), 60);
    // QRect::bottom() is the last row inside the rect, so bottom() + 1 is the first free row; gaps
    // of 25 and 40 separate the captions.
    colorTitle->move(captionRight - colorTitle->width(), fontTitle->geometry().bottom() + 1 + 25);
    positionTitle->move(captionRight - positionTitle->width(), colorTitle->geometry().bottom() + 1 + 40);
    // Centres a button vertically on a caption: a 24-high button next to a 20-high caption at y 60
    // goes to y 60 + (20 - 24) / 2 = 58.
    auto centreOn = [](QWidget *w, QWidget *on) { return on->y() + (on->height() - w->height()) / 2; };
    int x = captionRight + 15;
    for (KQButton *b : {m_fontBig, m_fontNormal, m_fontSmall}) {
        b->move(x, centreOn(b, fontTitle));
        // Each next button starts 10 past the right edge of the previous one.
        x = b->geometry().right() + 1 + 10;
    }
    x = captionRight + 20;
    for (KQButton *b : m_swatches) {
        b->move(x, centreOn(b, colorTitle));
        x = b->geometry().right() + 1 + 16;
    }
    m_bottom->move(captionRight + 15, centreOn(m_bottom, positionTitle));
    m_top->move(m_bottom->geometry().right() + 1 + 15, centreOn(m_top, positionTitle));
    m_selView->setGeometry(0, 0, 24, 24);
    // Lowered below its siblings so that the swatch is drawn over the middle of the marker.
    m_selView->lower();
    // markColor reads the swatch's geometry, so it can run only after the swatches are placed; the
    // first swatch stays marked when no stored colour matches.
    markColor(m_swatches[0]);

    for (KQButton *b : {m_fontBig, m_fontNormal, m_fontSmall})
        b->setTarget(this, [this](KQButton *btn) { fontHandler(btn); });
    for (KQButton *b : m_swatches)
        b->setTarget(this, [this](KQButton *btn) { colorHandler(btn); });
    for (KQButton *b : {m_bottom, m_top})
        b->setTarget(this, [this](KQButton *btn) { positionHandler(btn); });
    close->setTarget(this, [this](KQButton *) { closeHandler(); });

    // Mark what is stored; no callback runs here (none is set yet, and marking never calls one).
    const SubtitlesStateModel prefs = SubtitlesStateModel::get();
    // Only the exact values 16, 14 and 12 move the mark; any other stored size leaves Medium
    // marked.
    if (prefs.fontSize == 16)
        markFont(m_fontBig);
    else if (prefs.fontSize == 14)
        markFont(m_fontNormal);
    else if (prefs.fontSize == 12)
        markFont(m_fontSmall);
    for (int i = 0; i < colors().size(); ++i) {
        // Compared without regard to case, so a stored "#FFFFFF" marks the white swatch.
        if (prefs.textColor.compare(colors()[i], Qt::CaseInsensitive) == 0)
            markColor(m_swatches[i]);
    }
    // Any other stored position leaves Bottom marked.
    if (prefs.position == 101)
        markPosition(m_bottom);
    else if (prefs.position == 102)
        markPosition(m_top);
    prefs.save();  // unchanged: a fresh store gets the defaults
}

KQButton *SubtitleSettingView::markedSwatch() const
{
    // The marker is recognized by its centre alone: a 20 x 20 swatch at x 100 has centre x (100 +
    // 119) / 2 = 109, and the marker placed at 109 - 11 = 98 spans 98 to 121, so its centre is
    // also 109.
    for (KQButton *b : m_swatches) {
        if (b->geometry().center() == m_selView->geometry().center())
            return b;
    }
    return nullptr;
}

void SubtitleSettingView::markFont(KQButton *btn)
{
    for (KQButton *b : {m_fontBig, m_fontNormal, m_fontSmall})
        b->setSelected(b == btn);
}

void SubtitleSettingView::markPosition(KQButton *btn)
{
    for (KQButton *b : {m_bottom, m_top})
        b->setSelected(b == btn);
}

void SubtitleSettingView::markColor(KQButton *btn)
{
    // An offset of 11 with a width of 24 makes QRect::center(), which rounds down, return the
    // swatch's centre exactly.
    m_selView->setGeometry(btn->geometry().center().x() - 11, btn->geometry().center().y() - 11, 24, 24);
}

void SubtitleSettingView::fontHandler(KQButton *btn)
{
    // A null sender or a click on the size already marked does nothing: there is no save and no
    // callback.
    if (!btn || btn->selected())
        return;
    markFont(btn);
    // The model is read again here, so only the font size changes and the other stored settings
    // are kept.
    SubtitlesStateModel prefs = SubtitlesStateModel::get();
    prefs.fontSize = btn->property("tag").toDouble();
    prefs.save();
    // The callback runs after the save, so the model already holds the new size when the callback
    // reads it.
    if (fontBlock)
        fontBlock();
}

void SubtitleSettingView::positionHandler(KQButton *btn)
{
    if (!btn || btn->selected())
        return;
    markPosition(btn);
    SubtitlesStateModel prefs = SubtitlesStateModel::get();
    // The position is saved as the tag's integer value, either 101 or 102.
    prefs.position = btn->property("tag").toLongLong();
    prefs.save();
    if (positionBlock)
        positionBlock();
}

void SubtitleSettingView::colorHandler(KQButton *btn)
{
    // The index in m_swatches picks the colour string from colors(); a button that is not a swatch
    // does nothing. There is no check against the swatch already marked, so clicking it again
    // saves the same colour and calls colorBlock again.
    const int i = m_swatches.indexOf(btn);
    if (i < 0)
        return;
    markColor(btn);
    SubtitlesStateModel prefs = SubtitlesStateModel::get();
    prefs.textColor = colors()[i];
    prefs.save();
    if (colorBlock)
        colorBlock();
}

void SubtitleSettingView::closeHandler() { TRVDialog::closeWindow(this); }
