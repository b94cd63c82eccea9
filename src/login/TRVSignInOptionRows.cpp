/*
 * Builds the sign-in rows in code and keeps their geometry as the text in them changes. The shared
 * helpers (newTextLabel, styleCheckBox, newBackButton) make the labels, check boxes and back
 * button that the rows and pages reuse. The commit row grows its error line upwards: it records
 * its growth in m_grown, so the button keeps its place on the page. The option row places its
 * three buttons from its centre and pulls them inside whatever part of it the parent shows. The
 * commit area's message label reports the height it needs, and the area places the label and
 * button on each resize.
 */
#include "login/TRVSignInOptionRows.h"

#include "core/StringValidate.h"
#include "core/TRVDevice.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/CTBaseButton.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVDialogKeys.h"
#include "uikit/TRVPullButton.h"
#include "uikit/TRVSmallViews.h"
#include "uikit/TRVToolTip.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>

namespace {
// The colour goes into the palette's WindowText role and vertical centring is always added to the
// caller's horizontal alignment.
QLabel *newTextLabel(QWidget *parent, double fontSize, const QColor &color, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // sign-in errors carry the service's messages
    label->setFont(TRVFont::systemFontOfSize(fontSize));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}
}  // namespace

// ---- remember-me row -------------------------------------------------------------------------

TRVAnswerButton *newBackButton(QWidget *page, const QRect &frame)
{
    auto *back = new TRVAnswerButton(frame, page);
    back->setObjectName(QStringLiteral("backButton"));
    const QPixmap chevron = TRVImages::imageNamed(QStringLiteral("start_back"));
    back->setNormalImage(chevron);
    back->setHoverImage(chevron);
    back->setHighlightImage(chevron);
    back->setSelectedImage(chevron);
    back->setCanSelected(false);
    // The setters only store: the image shows with the next restyle, which is now.
    back->updateButtonApperaceWithState(back->buttonState());
    // Esc is the back button while nothing covers the page (the pages' own keys are Return and
    // Tab).
    QPointer<TRVAnswerButton> weakBack(back);
    // The Esc handler holds only a QPointer, so a key that comes after the button is destroyed
    // does nothing; a hidden or disabled button is not clicked either.
    TRVDialogKeys::install(page, nullptr, [weakBack] {
        if (weakBack && weakBack->isVisible() && weakBack->isEnabled())
            weakBack->click();
    });
    return back;
}

void styleCheckBox(TRVAnswerButton *box)
{
    // Empty while not ticked (normal, hover, pressed), ticked while selected.
    const QPixmap empty = TRVImages::imageNamed(QStringLiteral("login_auto_normal"));
    box->setNormalImage(empty);
    box->setHoverImage(empty);
    box->setHighlightImage(empty);
    box->setSelectedImage(TRVImages::imageNamed(QStringLiteral("public_check")));
    // One toggle for the mouse and the keyboard: on the click, before the pages' own handlers
    // (connected later) read the state. The button's own mouse toggle is off, or a mouse click
    // would toggle twice.
    box->setCanSelected(false);
    // The connection's context is the box itself, so it ends with the box. Any state other than
    // selected becomes selected, and selected becomes normal.
    QObject::connect(box, &QAbstractButton::clicked, box, [box] {
        box->setButtonState(box->buttonState() == TRVAnswerButtonStateSelected ? TRVAnswerButtonStateNormal
                                                                               : TRVAnswerButtonStateSelected);
    });
    // The setters only store the images, so the box is restyled here to show the empty image at
    // once.
    box->updateButtonApperaceWithState(box->buttonState());
}

TRVAutoLoginCellView::TRVAutoLoginCellView(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    // The box is 14 wide at x 0 and the label starts at 20, leaving a 6-point gap; those 20 points
    // are the constant in neededWidth and layoutLabel.
    resize(260, 20);
    m_autoLoginBtn = new TRVAnswerButton(QRect(0, 3, 14, 14), this);
    m_autoLoginBtn->setObjectName(QStringLiteral("autoLoginBtn"));
    styleCheckBox(m_autoLoginBtn);
    m_cellLabel = newTextLabel(this, 12, TRVColor::colorWithHex(0xA5A5A5), Qt::AlignLeft);
    m_cellLabel->setText(TRVLocalized(QStringLiteral("Remember account and password")));
    m_cellLabel->setWordWrap(true);
    m_cellLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_cellLabel->setGeometry(20, 0, 240, 20);
}

int TRVAutoLoginCellView::neededWidth() const
{
    // The box column (20), the text's advance in the label's font, and 2 points of slack: a
    // 200-point text needs 222, so heightForWidth(260) gives 20 and heightForWidth(210) gives 32.
    return 20 + QFontMetrics(m_cellLabel->font()).horizontalAdvance(m_cellLabel->text()) + 2;
}

int TRVAutoLoginCellView::heightForWidth(int w) const
{
    // One line when the label fits beside the box, else two (never cut off).
    return neededWidth() <= w ? 20 : 32;
}

void TRVAutoLoginCellView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutLabel();
}

void TRVAutoLoginCellView::layoutLabel()
{
    // Clamped at 0 so a row narrower than the box column gives the label no negative width.
    m_cellLabel->setGeometry(20, 0, std::max(0, width() - 20), height());
}

// ---- agreement row ---------------------------------------------------------------------------

TRVRegisterAgreementCell::TRVRegisterAgreementCell(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    resize(260, 40);
    m_agreeButton = new TRVAnswerButton(QRect(0, 4, 14, 14), this);
    m_agreeButton->setObjectName(QStringLiteral("agreeButton"));
    styleCheckBox(m_agreeButton);
    m_detailLabel = new QLabel(this);
    m_detailLabel->setGeometry(20, 0, 240, 40);
    m_detailLabel->setWordWrap(true);
    m_detailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detailLabel->setTextFormat(Qt::RichText);
    // QLabel does not open links itself; linkActivated hands them to openLink, which decides what
    // is opened.
    m_detailLabel->setOpenExternalLinks(false);
    m_detailLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    connect(m_detailLabel, &QLabel::linkActivated, this, [](const QString &link) { openLink(link); });
}

void TRVRegisterAgreementCell::setAttributedStringModel(const TRVHyperlinkModel &model)
{
    // A model without a document leaves the previous text in place.
    if (const QTextDocument *doc = model.getHyperLinkString())
        m_detailLabel->setText(doc->toHtml());
}

bool TRVRegisterAgreementCell::openLink(const QString &link)
{
    // The result is whatever openWebAddress reports; "agreement" is passed with the link as its
    // second argument.
    return TRVTask::openWebAddress(link, QStringLiteral("agreement"));
}

// ---- commit row ------------------------------------------------------------------------------

TRVCommitCellView::TRVCommitCellView(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    resize(kRowWidth, kRowHeight);
    m_errorTextField = newTextLabel(this, 12, TRVColor::colorWithHex(0xF30000), Qt::AlignHCenter);
    m_errorTextField->setObjectName(QStringLiteral("errorTextField"));
    // One 17-point line at the top of the row; growFor changes its height when the text wraps.
    m_errorTextField->setGeometry(0, 0, kRowWidth, 17);

    m_commitButton = new TRVAnswerButton(this);
    m_commitButton->setObjectName(QStringLiteral("commitButton"));
    // At the left edge, 250 x 42, its bottom 1 point below the row's bottom.
    m_commitButton->setGeometry(0, kRowHeight - 42 + 1, 250, 42);
    m_commitButton->setCanSelected(false);
    m_commitButton->setFont(TRVFont::systemFontOfSize(18));
    const QPixmap normal = TRVImages::imageNamed(QStringLiteral("public_commit_normal"));
    m_commitButton->setNormalImage(normal);
    m_commitButton->setHoverImage(normal);
    m_commitButton->setHighlightImage(normal);
    m_commitButton->setSelectedImage(normal);
    m_commitButton->setDisableImage(TRVImages::imageNamed(QStringLiteral("public_commit_disable")));
    m_commitButton->setNormalColor(Qt::white);
    TRVButtonCategory::setButtonType(m_commitButton, int(TRVButtonType::Toggle));
    TRVButtonCategory::setImage(m_commitButton, normal);
    m_commitButton->setTitle(TRVLocalized(QStringLiteral("Login")));
    TRVButtonColor::setTRVColor(m_commitButton, Qt::white);
}

void TRVCommitCellView::showError(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    if (text.isEmpty())
        return;
    TRVLogs::logLevelInfo(QStringLiteral("showError:") + text, TRVLogs::TagPage);
    m_errorTextField->setText(text);
    TRVToolTip::setPlain(m_errorTextField, text);
    QPalette pal = m_errorTextField->palette();
    // The colour is chosen again on each text, so a success text after an error switches from red
    // to the theme colour.
    pal.setColor(QPalette::WindowText, TRVErrorLineLabel::isSuccessText(text) ? TRVErrorLineLabel::successColor()
                                                                              : TRVColor::colorWithHex(0xF30000));
    m_errorTextField->setPalette(pal);
    m_errorTextField->setWordWrap(true);
    // Word wrap is on, so heightForWidth gives the wrapped height at the row's width, never below
    // one line: a two-line text of 34 calls growFor(34).
    growFor(qMax(17, m_errorTextField->heightForWidth(kRowWidth)));
    m_errorTextField->show();
}

void TRVCommitCellView::hideError()
{
    TRV_ASSERT_MAIN_THREAD();
    m_errorTextField->setText(QString());
    m_errorTextField->hide();
    // Growing back to 17 undoes any earlier growth: with m_grown 17, delta is -17.
    growFor(17);
}

void TRVCommitCellView::growFor(int lineHeight)
{
    // Upwards: the row's top moves up by what the text needs beyond one line, the button and
    // the row's bottom stay where the page put them.
    const int grown = lineHeight - 17;
    // The delta is taken against the growth already applied, so showing the same height twice
    // moves nothing. Example: growFor(34) from rest gives grown 17, delta 17; the row's top moves
    // up 17, its height grows 17 and the button moves down 17 within it, so it stays where it was
    // on the page.
    const int delta = grown - m_grown;
    if (delta == 0)
        return;
    m_grown = grown;
    setGeometry(x(), y() - delta, width(), height() + delta);
    m_commitButton->move(m_commitButton->x(), m_commitButton->y() + delta);
    m_errorTextField->setGeometry(0, 0, kRowWidth, lineHeight);
}

// ---- option row ------------------------------------------------------------------------------

TRVOptionView::Widths TRVOptionView::widthsFor(const QString &jsLanguage)
{
    // Only the exact tag "en-US" gets the wider set.
    if (jsLanguage == QLatin1String("en-US"))
        return {80, 55, 85};
    return {65, 32, 60};
}

TRVOptionView::TRVOptionView(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    // The language is read once here; the widths are not recomputed afterwards.
    m_widths = widthsFor(TRVDevice::jsFommartLanguage());
    auto make = [this](const char *key, const char *name) {
        auto *b = new TRVAnswerButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFont(TRVFont::systemFontOfSize(13));
        b->setNormalColor(TRVColor::mainFontColor());
        b->setTitle(TRVLocalized(QLatin1String(key)));
        TRVButtonColor::setTRVColor(b, TRVColor::mainFontColor());
        return b;
    };
    m_leftButton = make("VCodeLogin", "leftButton");
    m_rightButton = make("Sign Up", "rightButton");
    m_joinButton = make("LN_Join_meeting_39867", "JoinButton");
    m_joinButton->setNormalColor(TRVColor::mainThemeColor());
    m_joinButton->setSelectedColor(TRVColor::mainThemeColor());
    // The join button is put in the selected state so its selected colour, the theme colour, is
    // the one shown.
    m_joinButton->setButtonState(TRVAnswerButtonStateSelected);
    m_separator = new QWidget(this);
    m_separator->setObjectName(QStringLiteral("separator"));
    TRVView::setBackgroundColor(m_separator, TRVColor::colorWithHex(0xA5A5A5));
    resize(350, 20);
    layoutButtons();
}

void TRVOptionView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    layoutButtons();
}

int TRVOptionView::widthFor(const QAbstractButton *button, int designWidth)
{
    // The design's width, or the title's own width in the button's font when that is wider (a
    // longer translation is never cut off).
    const int text = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 4;
    return std::max(designWidth, text);
}

void TRVOptionView::layoutButtons()
{
    const int h = 20;
    const int top = height() - h;  // bottoms on the view's bottom edge
    const int joinW = widthFor(m_joinButton, m_widths.join);
    const int rightW = widthFor(m_rightButton, m_widths.right);
    const int leftW = widthFor(m_leftButton, m_widths.left);
    // Where the row can be seen: the page lays it wider than its block, which clips it.
    const QWidget *p = parentWidget();
    // The visible span in the row's own coordinates: a row placed at x -60 in its parent is
    // visible from 60; without a parent the whole width counts.
    const int minX = p ? std::max(0, -x()) : 0;
    const int maxX = p ? std::min(width(), p->width() - x()) : width();
    // The design's gaps and place; a wider title first moves the group right, then narrows the
    // gaps (to 8 at least), so that no title leaves the visible part of the row.
    int gapRight = 17, gapLeft = 18;
    // Example, 350 wide with the en-US widths 80 / 55 / 85: joinX 215, so the left button starts
    // at 215 - 17 - 55 - 18 - 80 = 45. With minX 60, over is 15; in a parent wide enough, room is
    // 350 - 300 = 50, so joinX becomes 230 and no gap narrows.
    int joinX = width() / 2 + 40;
    int over = minX - (joinX - gapRight - rightW - gapLeft - leftW);
    if (over > 0) {
        const int room = std::max(0, maxX - (joinX + joinW));
        const int shift = std::min(over, room);
        joinX += shift;
        over -= shift;
        // The gaps can give up at most 9 + 10 = 19 points together; the right gap takes the
        // smaller half and the left gap the odd point.
        const int narrow = std::min(over, (gapRight - 8) + (gapLeft - 8));
        gapRight -= narrow / 2;
        gapLeft -= narrow - narrow / 2;
    }
    m_joinButton->setGeometry(joinX, top, joinW, h);
    const int rightX = joinX - gapRight - rightW;
    m_rightButton->setGeometry(rightX, top, rightW, h);
    const int leftX = rightX - gapLeft - leftW;
    m_leftButton->setGeometry(leftX, top, leftW, h);
    m_separator->setGeometry(leftX + leftW + 8, top + (h - 14) / 2, 1, 14);
}

// ---- commit area -----------------------------------------------------------------------------

TRVErrorLineLabel::TRVErrorLineLabel(QWidget *parent) : CLLable(QRect(), parent) {}

QColor TRVErrorLineLabel::errorColor() { return TRVColor::colorWithHex(0xF12430); }
QColor TRVErrorLineLabel::successColor() { return TRVColor::mainThemeColor(); }

bool TRVErrorLineLabel::isSuccessText(const QString &text)
{
    // An exact match with the localised "VCodeSendSuccess"; an empty text is never a success, even
    // when the lookup returns an empty string.
    return !text.isEmpty() && text == TRVLocalized(QStringLiteral("VCodeSendSuccess"));
}

void TRVErrorLineLabel::setText(const QString &text)
{
    CLLable::setText(text);
    TRVToolTip::setPlain(this, text);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, isSuccessText(text) ? successColor() : errorColor());
    setPalette(pal);
    // textChanged lets the owner ask for neededHeight again and lay the area out afresh.
    update();
    emit textChanged();
}

QString TRVErrorLineLabel::shownText() const { return text(); }

int TRVErrorLineLabel::neededHeight(int width) const
{
    const QFontMetrics fm(font());
    const int one = fm.height();
    if (text().isEmpty())
        return one;
    // The width is at least 1 and the box 10000 tall so the wrapped text is never limited in
    // height; the result is at least one line.
    const QRect r = fm.boundingRect(QRect(0, 0, qMax(1, width), 10000), int(Qt::AlignHCenter | Qt::TextWordWrap), text());
    return qMax(one, r.height());
}

void TRVErrorLineLabel::paintEvent(QPaintEvent *)
{
    // A text set through the plain label interface still gets its tooltip.
    const QString tip = TRVToolTip::plain(text());
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter p(this);
    TRVLayer::paint(this, p);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    // Bottom alignment keeps the last line next to the button however tall the label is.
    p.drawText(contentsRect(), int(Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap), shownText());
}

// The constructor is private; this factory is the only way in.
TRVCommitView *TRVCommitView::initTitle(const QString &title, QWidget *parent) { return new TRVCommitView(title, parent); }

TRVCommitView::TRVCommitView(const QString &title, QWidget *parent) : TRVSuperView(QRect(0, 0, 300, 70), parent), m_commitString(title)
{
    TRV_ASSERT_MAIN_THREAD();
    // The button fills the bottom 42 points of the 70-point area, from y 28.
    m_commitBtn = new CTBaseButton(QRect(0, 70 - 42, 300, 42), this);
    m_commitBtn->setObjectName(QStringLiteral("commitBtn"));
    m_commitBtn->setDefaultTitle(m_commitString);
    m_commitBtn->setDefaultTitleColor(Qt::white);
    m_commitBtn->setDisableTitleColor(Qt::white);
    m_commitBtn->setDefaultFont(TRVFont::systemFontOfSize(18));
    m_commitBtn->setDefaultBackgroundColor(TRVColor::mainThemeColor());
    m_commitBtn->setDisableBackgroundColor(TRVColor::colorWithHex(0x035BED, 0.2));
    m_commitBtn->setRectCorners(-1);
    m_commitBtn->setRadius(6);
    m_commitBtn->setEnabled(false);

    m_erroMsg = new TRVErrorLineLabel(this);
    m_erroMsg->setObjectName(QStringLiteral("erroMsg"));
    m_erroMsg->setFont(TRVFont::systemFontOfSize(12));
    QPalette pal = m_erroMsg->palette();
    pal.setColor(QPalette::WindowText, TRVColor::colorWithHex(0xF12430));
    m_erroMsg->setPalette(pal);
    m_erroMsg->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    m_erroMsg->setWordWrap(true);
    // The button's left and right edges, its bottom 4 above the button's top.
    m_erroMsg->setGeometry(0, m_commitBtn->y() - 4 - 17, 300, 17);
    // Going through setText gives the empty line its colour and tooltip from the start.
    m_erroMsg->setText(QString());
}

// A message needing 34 points at width 300 gives 17; a one-line or empty message gives 0.
int TRVCommitView::extraHeight() const { return qMax(0, m_erroMsg->neededHeight(300) - 17); }

void TRVCommitView::resizeEvent(QResizeEvent *e)
{
    TRVSuperView::resizeEvent(e);
    m_commitBtn->setGeometry(0, height() - 42, width(), 42);
    // Whatever the area has grown beyond 70 goes to the message: resized to 87, h is 34, the
    // button is at 45 and the message starts at 45 - 4 - 34 = 7, the same top as before.
    const int h = 17 + qMax(0, height() - kHeight);
    m_erroMsg->setGeometry(0, m_commitBtn->y() - 4 - h, width(), h);
}
