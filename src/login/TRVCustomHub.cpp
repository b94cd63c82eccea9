/*
 * Builds and drives the sign-in busy overlay: a semi-transparent sheet with a 48-point animation
 * loaded from resources above a flat "Cancel login" button, and Esc wired to the same click.
 * hubShow and hubHidden switch visibility and resume or pause the movie; hubShow also clears the
 * login manager's cancel flag. cancleAction stops the sign-in task, hides the overlay, sets the
 * flag and dismisses the overlay if it was presented. settleAfterSignIn hides it when a hand-off
 * started nothing and no sign-in is under way.
 */
#include "login/TRVCustomHub.h"

#include "uikit/TRVDialogKeys.h"

#include "core/TRVLoginManager.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QResizeEvent>

namespace {
const char kLoadingGif[] = ":/images/loading.gif";
constexpr int kGifSize = 48;
constexpr int kCancelTop = 240;
}  // namespace

TRVCustomHub::TRVCustomHub(QWidget *parent) : TRVSuperView(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVCustomHub"));
    // The sheet: white at alpha 0.8.
    TRVView::setBackgroundColor(this, TRVColor::colorWithHex(0xFFFFFF, 0.8));

    m_gifImgView = new QLabel(this);
    m_gifImgView->setObjectName(QStringLiteral("gifImgView"));
    m_gifImgView->setAlignment(Qt::AlignCenter);
    m_movie = new QMovie(QString::fromLatin1(kLoadingGif), QByteArray("gif"), this);
    // An animation that fails to load is only logged; the overlay still shows and cancels, with an
    // empty picture.
    if (!m_movie->isValid())
        TRVLogs::logLevelError(QStringLiteral("the loading animation does not load"), TRVLogs::TagPage);
    m_movie->setScaledSize(QSize(kGifSize, kGifSize));
    m_gifImgView->setMovie(m_movie);

    m_cancelButton = new QPushButton(TRVLocalized(QStringLiteral("Cancel login")), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setFlat(true);
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    m_cancelButton->setFont(TRVFont::systemFontOfSize(13));
    m_cancelButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                                      .arg(TRVColor::colorWithHex(kCancelColor).name()));
    // adjustSize fits the button to its text, so resizeEvent can centre it by that width.
    m_cancelButton->adjustSize();
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancleAction(m_cancelButton); });
    // Esc is the cancel button while the overlay shows.
    TRVDialogKeys::install(this, nullptr, [this] { m_cancelButton->click(); });

    resize(350, 490);
    m_movie->start();
}

void TRVCustomHub::resizeEvent(QResizeEvent *e)
{
    TRVSuperView::resizeEvent(e);
    // Puts the picture 20 points above the cancel button: top 240 - 20 - 48 = 172, centred across
    // the width.
    m_gifImgView->setGeometry((width() - kGifSize) / 2, kCancelTop - 20 - kGifSize, kGifSize, kGifSize);
    m_cancelButton->move((width() - m_cancelButton->width()) / 2, kCancelTop);
}

void TRVCustomHub::hubShow()
{
    TRV_ASSERT_MAIN_THREAD();
    show();
    raise();
    // A movie paused by hubHidden is in the Paused state, and QMovie::start resumes it from there.
    if (m_movie->state() != QMovie::Running)
        m_movie->start();
    // Cleared on every show, so a cancel from an earlier attempt cannot make the new sign-in drop
    // its result.
    TRVLoginManager::sharedManager().setIsCancleLogin(false);
}

void TRVCustomHub::hubHidden()
{
    TRV_ASSERT_MAIN_THREAD();
    hide();
    m_movie->setPaused(true);  // no animation work while nothing shows it
}

void TRVCustomHub::cancleAction(QObject *)
{
    TRV_ASSERT_MAIN_THREAD();
    TRVLogs::logLevelInfo(QStringLiteral("cancleAction: the user cancelled the sign-in"), TRVLogs::TagUserRecord);
    TRVLoginManager &manager = TRVLoginManager::sharedManager();
    manager.cancelLoginTask();
    hubHidden();
    manager.setIsCancleLogin(true);
    // Used as a page's subview, the overlay is only hidden; dismissal happens only when it was
    // presented.
    if (TRVPresentation::presentingViewController(this))
        TRVPresentation::dismissController(this);
}

void TRVCustomHub::settleAfterSignIn(bool started)
{
    // A started sign-in, or an earlier one still pending, will report back and hide the overlay
    // then; only with neither is it hidden here.
    if (started || TRVLoginManager::sharedManager().signInUnderWay())
        return;
    TRVLogs::logLevelInfo(QStringLiteral("sign-in not started and none under way: overlay hidden"), TRVLogs::TagUserRecord);
    hubHidden();
}
