/*
 * Builds the account panel: a top row showing a user record's name, user ID, a trial or paid badge
 * and, for trial accounts, the remaining minutes, then two action rows for changing the password
 * and signing out. Each row comes from the TRVNibViews registry when it supplies one and is built
 * directly otherwise, then placed at a fixed height in the fixed-size panel. setUserInfo keeps the
 * record and fills the top row. A click on the name area goes to onChangeName, and a click on an
 * action row reports that row's code through `click`, followed by 2. TRVAccountActions builds the
 * sign-out confirmation, whose confirm posts the logout notice and clears the login.
 */
#include "account/TRVAccountInfoController.h"

#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBaseAlertController.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVNibViews.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVToolTip.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QPainter>

namespace {

// Every text label of the panel shares this look: the given point size from TRVFont, and the
// colour set as the palette's text colour.
QLabel *makeLabel(QWidget *parent, double fontPt, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);  // the user's name and ids come from the service
    label->setFont(TRVFont::systemFontOfSize(fontPt));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

/// A format's one object placeholder ("%@") filled with `value`.
QString fillObject(QString format, const QString &value) { return format.replace(QStringLiteral("%@"), value); }

}  // namespace

// ---- badge ---------------------------------------------------------------------------------------

TRVTrialView::TRVTrialView(QWidget *parent) : TRVSuperView(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    // Painted opaque: paintEvent fills the whole rect white first, so the corners left outside the
    // rounded path show white.
    setAttribute(Qt::WA_TranslucentBackground, false);
}

QPainterPath TRVTrialView::badgePath(const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    // Built in the design's y-up coordinates: (8,0) (w,0) (w,h) (8,h), then the arc of radius 8
    // around (8,8) from -90 to 90 degrees through 180 (the rounded left end, heights 0 to 16),
    // then back to (8,0). QPainterPath's angles count with y up in these raw coordinates, so the
    // same arc is 90 to 270; the flip below brings it into Qt's y-down frame.
    QPainterPath p;
    p.moveTo(8, 0);
    p.lineTo(w, 0);
    p.lineTo(w, h);
    p.lineTo(8, h);
    p.arcTo(QRectF(0, 0, 16, 16), 90, 180);
    p.lineTo(8, 0);
    p.closeSubpath();
    // The flip maps (x, y) to (x, h - y): with h = 16, (8, 0) becomes (8, 16) and (w, h) becomes
    // (w, 0), and the rounded end stays on the left.
    return QTransform(1, 0, 0, -1, 0, h).map(p);
}

void TRVTrialView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    QColor fill;
    // The colour channels are read as 0 to 255 and alpha as 0 to 1, each clamped: a red of 300
    // paints as 1.0, and an alpha of -0.2 as 0.
    fill.setRgbF(qBound(0.0, m_color.red / 255.0, 1.0), qBound(0.0, m_color.green / 255.0, 1.0),
                 qBound(0.0, m_color.blue / 255.0, 1.0), qBound(0.0, m_color.alpha, 1.0));
    painter.fillPath(badgePath(size()), fill);
}

// ---- account row ---------------------------------------------------------------------------------

TRVAccountInfoCell::TRVAccountInfoCell(QWidget *parent) : TRVBaseTextFieldCellView(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVAccountInfoCell"));
    resize(TRVAccountInfoController::kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // Our layout (the nib's): name at the top, the user ID under it, then the badge and minutes.
    m_nameLabel = makeLabel(this, 14, TRVColor::colorWithHex(0x202020));
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_accountLabel = makeLabel(this, 12, TRVColor::colorWithHex(0x5A5A5A));
    m_accountLabel->setObjectName(QStringLiteral("accountLabel"));
    m_trialView = new TRVTrialView(this);
    m_trialView->setObjectName(QStringLiteral("trialView"));
    m_trialLabel = makeLabel(this, 11, Qt::white);
    m_trialLabel->setObjectName(QStringLiteral("trialLabel"));
    m_trialLabel->setAlignment(Qt::AlignCenter);
    m_trialLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timesLabel = makeLabel(this, 12, TRVColor::colorWithHex(0x5A5A5A));
    m_timesLabel->setObjectName(QStringLiteral("timesLabel"));

    const auto user = TRVLoginManager::sharedManager().userInfo();
    // Only a personal account gets the edit icon, and for it the badge is hidden; with no user
    // record the badge stays.
    if (user && user->IsPersonal) {
        m_editImage = new QLabel(this);
        m_editImage->setObjectName(QStringLiteral("user_edit"));
        m_editImage->setPixmap(TRVImages::imageNamed(QStringLiteral("user_edit")));
        m_trialView->setHidden(true);
    }
    // Added last, so it lies over the name area and takes its clicks; no visible content.
    m_nameBtn = new TRVAnswerButton(this);
    m_nameBtn->setObjectName(QStringLiteral("nameBtn"));
    m_nameBtn->setTitle(QString());
    m_nameBtn->setFlat(true);

    // The badge and its label get the same size, and resizeEvent puts both at (20, 68), so the
    // label's centred text sits on the badge. The width is chosen from the language only here.
    const int badge = TRVDevice::jsFommartLanguage() == QLatin1String("en-US") ? kBadgeWidthEnglish : kBadgeWidthOther;
    m_trialView->resize(badge, 16);
    m_trialLabel->resize(badge, 16);
    // Lays the children out once at the starting size; resizeEvent ignores its argument, so
    // passing null is fine.
    resizeEvent(nullptr);
}

void TRVAccountInfoCell::resizeEvent(QResizeEvent *)
{
    const int w = width();
    // The separator on the bottom edge, as wide as the row.
    breakLine()->setGeometry(0, height() - 1, w, 1);
    // qMax keeps each width at 0 for rows narrower than the margins, instead of passing a negative
    // width.
    m_nameLabel->setGeometry(20, 22, qMax(0, w - 20 - 20), 22);  // right edge 20 from the row's
    m_accountLabel->setGeometry(20, 46, qMax(0, w - 40), 18);
    m_trialView->move(20, 68);
    m_trialLabel->move(20, 68);
    // The minutes follow the badge at 20 + badge width + 8.
    const int timesX = 20 + m_trialView->width() + 8;
    m_timesLabel->setGeometry(timesX, 67, qMax(0, w - timesX - 10), 18);
    if (m_editImage) {
        // The icon uses its pixmap's size, or 14 x 14 when it has none, and sits 13 in from the
        // right, centred on the name line plus 1. The name rect spans 22 to 43, so its centre is
        // 32, and a 14-high icon sits at y 32 - 7 + 1 = 26.
        const QSize s = m_editImage->pixmap() ? m_editImage->pixmap()->size() : QSize(14, 14);
        m_editImage->setGeometry(w - 13 - s.width(), m_nameLabel->geometry().center().y() - s.height() / 2 + 1,
                                 s.width(), s.height());
    }
    // The invisible name button spans the full width from y 20 to 54, over the name and the top of
    // the user-ID line, so clicks there reach onChangeName.
    m_nameBtn->setGeometry(0, 20, w, 35);
}

void TRVAccountInfoCell::setUserinfoDetail(const std::shared_ptr<TRVUserInfo> &user)
{
    TRV_ASSERT_MAIN_THREAD();
    // A null record is logged and leaves whatever the row showed before.
    if (!user) {
        TRVLogs::logLevelError(QStringLiteral("setUserinfoDetail is nil"), TRVLogs::TagUserRecord);
        return;
    }
    m_nameLabel->setText(user->UserName);
    TRVToolTip::setPlain(m_nameLabel, user->UserName);
    // The IM id replaces each "%@" in the localized "UserID" text; if that text has no "%@", the
    // id does not appear.
    m_accountLabel->setText(fillObject(TRVLocalized(QStringLiteral("UserID")), user->IMId));
    m_trialLabel->setText(TRVLocalized(user->IsTrial ? QStringLiteral("TrialAccount") : QStringLiteral("PaymentAccount")));
    m_trialView->setColor(user->IsTrial ? TRVTrialView::kTrialColor : TRVTrialView::kPaidColor);
    m_trialView->update();
    // The remaining minutes are shown only for trial accounts.
    m_timesLabel->setVisible(user->IsTrial);
    // Below 1 shows 0, but the shared record keeps its value: the free-plan clock reads -10 and
    // -11 as "not known yet", and a 0 written here would read as "used up".
    const qint64 seconds = user->CanUseTime < 1 ? 0 : user->CanUseTime;
    QString minutes = TRVLocalized(QStringLiteral("CanMeetingCount%d"));
    // Integer division rounds down: 3599 seconds shows 59, and 59 seconds shows 0.
    m_timesLabel->setText(minutes.replace(QStringLiteral("%d"), QString::number(seconds / 60)));
}

// ---- action row ----------------------------------------------------------------------------------

TRVNormalCell::TRVNormalCell(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVNormalCell"));
    resize(TRVAccountInfoController::kWidth, kNormalH);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_cellName = makeLabel(this, 14, TRVColor::colorWithHex(0x202020));
    m_cellName->setObjectName(QStringLiteral("cellName"));
    // The name and the icon pass mouse events through, so the full-row button takes every click
    // and shows the hover and pressed backgrounds. Its text colour stays 0x202020 in every state.
    m_cellName->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cellButton = new TRVAnswerButton(this);
    m_cellButton->setObjectName(QStringLiteral("cellButton"));
    m_cellButton->setFlat(true);
    m_cellButton->setFont(TRVFont::systemFontOfSize(14));
    m_cellButton->setNormalColor(TRVColor::colorWithHex(0x202020));
    m_cellButton->setHoverColor(TRVColor::colorWithHex(0x202020));
    m_cellButton->setHighlightColor(TRVColor::colorWithHex(0x202020));
    m_cellButton->setBackgroundHoverColor(TRVColor::colorWithHex(0xF2F4F7));
    m_cellButton->setBackgroundHighlightColor(TRVColor::colorWithHex(0xE8EBF0));
    m_iocn = new QLabel(this);
    m_iocn->setObjectName(QStringLiteral("iocn"));
    m_iocn->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This is a default icon; loadNormalCell replaces it with the row's own.
    m_iocn->setPixmap(TRVImages::imageNamed(QStringLiteral("user_icon1")));
    resizeEvent(nullptr);
}

void TRVNormalCell::resizeEvent(QResizeEvent *)
{
    m_cellButton->setGeometry(0, 0, width(), height());
    m_cellName->setGeometry(37, 0, qMax(0, width() - 47), height());
    m_iocn->setGeometry(13, (height() - 16) / 2, 16, 16);  // left 13, centred
}

// ---- the panel -----------------------------------------------------------------------------------

void TRVAccountInfoController::registerNibViews()
{
    // Registers both row types, so fetchNibView can supply them.
    TRVNibViews::registerView<TRVAccountInfoCell>();
    TRVNibViews::registerView<TRVNormalCell>();
}

TRVAccountInfoController::TRVAccountInfoController(QWidget *parent) : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVAccountInfoController"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The check looks only at the account row's name, but registerNibViews registers both types.
    if (!TRVNibViews::isRegistered(QStringLiteral("TRVAccountInfoCell")))
        registerNibViews();

    // fetchNibView may give back nothing, or another type that the cast turns to null, and a
    // directly built row is used then. Either way the row is reparented to the panel.
    m_mycell = qobject_cast<TRVAccountInfoCell *>(TRVNibViews::fetchNibView<TRVAccountInfoCell>());
    if (!m_mycell)
        m_mycell = new TRVAccountInfoCell;
    m_mycell->setParent(this);
    m_mycell->setGeometry(0, 0, kWidth, TRVAccountInfoCell::kHeight);
    m_mycell->nameBtn()->_addTarget(this, [this] { onChangeName(); });
    // The rows stack from the top: the account row at 0, change password just below it at kHeight,
    // and sign out one action row lower. Change password reports code 1 and sign out reports 0.
    m_restPwdCell = loadNormalCell("ChangePassword", "user_icon1", TRVAccountInfoCell::kHeight, 1);
    m_quitCell = loadNormalCell("Logout", "user_icon2", TRVAccountInfoCell::kHeight + TRVNormalCell::kNormalH, 0);
}

TRVAccountInfoController::~TRVAccountInfoController()
{
    // Logs each teardown of the panel.
    TRVLogs::logLevelInfo(QStringLiteral("-[TRVAccountInfoController dealloc]"), TRVLogs::TagPage);
}

TRVNormalCell *TRVAccountInfoController::loadNormalCell(const char *titleKey, const char *image, int y, unsigned code)
{
    auto *cell = qobject_cast<TRVNormalCell *>(TRVNibViews::fetchNibView<TRVNormalCell>());
    if (!cell)
        cell = new TRVNormalCell;
    cell->setParent(this);
    // The object name is the untranslated title key, such as "Logout", so it is the same in every
    // language.
    cell->setObjectName(QString::fromLatin1(titleKey));
    cell->setGeometry(0, y, kWidth, TRVNormalCell::kNormalH);
    // The design's title is the text after eight blanks, clearing the icon; here the name field
    // carries it beside the icon and the button (full width) takes the click.
    cell->cellName()->setText(TRVLocalized(QString::fromLatin1(titleKey)));
    cell->cellButton()->setAccessibleName(TRVLocalized(QString::fromLatin1(titleKey)));
    cell->iocn()->setPixmap(TRVImages::imageNamed(QString::fromLatin1(image)));
    // The code is captured by value, and each click calls choose with it.
    cell->cellButton()->_addTarget(this, [this, code] { choose(code); });
    return cell;
}

void TRVAccountInfoController::setUserInfo(const std::shared_ptr<TRVUserInfo> &user)
{
    // The record is kept even when it is null; the row then logs the null and keeps its old text.
    m_userInfo = user;
    m_mycell->setUserinfoDetail(user);
}

void TRVAccountInfoController::choose(unsigned code)
{
    QPointer<TRVAccountInfoController> self(this);
    // With no `click` set, nothing is reported. Otherwise the row's code goes first. Then 2, the
    // dismissal code, follows only if the panel and its handler still exist after the first call.
    if (click)
        click(code);
    // _dismissSelf: the opener may have dropped the panel in its handler.
    if (self && self->click)
        self->click(2);
}

// ---- sign-out confirmation -----------------------------------------------------------------------

QWidget *TRVAccountActions::onLogoutClick(QWidget *presenter)
{
    TRV_ASSERT_MAIN_THREAD();
    auto *alert = TRVBaseAlertController::alertControllerWithTitle(QString(), TRVLocalized(QStringLiteral("IsSureLogout")));
    alert->setObjectName(QStringLiteral("logoutAlert"));
    // Cancel has no handler, so it only closes the alert.
    alert->addAction(TRVAlertAction::actionWithTitle(TRVLocalized(QStringLiteral("Cancle")), TRVAlertActionStyleCancel, {}));
    alert->addAction(TRVAlertAction::actionWithTitle(TRVLocalized(QStringLiteral("Confirm")), TRVAlertActionStyleDestructive,
                                                     [](TRVAlertAction *) {
                                                         // On confirm, Logout_Notification is posted first;
                                                         // then the login is cleared and the keychain item
                                                         // removed.
                                                         NotificationCenter::defaultCenter().post(
                                                             QStringLiteral("Logout_Notification"));
                                                         TRVLoginManager::sharedManager().logoutAndClearLogin();
                                                         TRVUtil::deletKeychainItem();
                                                     }));
    // Presented over `presenter` with a new animator; the alert is returned to the caller.
    TRVPresentation::presentViewController(presenter, alert, TRVPresentAnimator::create());
    return alert;
}
