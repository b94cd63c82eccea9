/*
 * Builds the fixed-size authentication dialog: a title, a close box and two grey panels, each
 * holding an index picture, a line of text and a code picture. Construction starts the hourly code
 * fetch and then the messaging connect. Replies reach the dialog through QPointer guards and are
 * ignored once m_closed is set. closeWindow sets m_closed, stops the window's mask and signs out
 * of messaging. Services injected with setServices replace each outside call they fill.
 */
#include "account/AuthenticationQRCodeView.h"

#include "account/DialogLook.h"
#include "core/RequestModel.h"
#include "core/TRVLoginPorts.h"
#include "core/TRVMeetingService.h"
#include "core/TRVPictureText.h"
#include "messaging/TRVIMManager.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVViewHelpers.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

namespace {
// One holder shared by every dialog, so setServices affects all dialogs created or replying after
// it.
AuthenticationQRCodeView::Services &services()
{
    static SingletonHolder<AuthenticationQRCodeView::Services> holder;
    return holder.get();
}

void log(const QString &text) { TRVLogs::logLevelInfo(text, TRVLogs::TagPage); }

QWidget *panel(QWidget *parent, const QRect &frame)
{
    auto *v = new QWidget(parent);
    v->setGeometry(frame);
    v->setStyleSheet(QStringLiteral("background:#FAFAFA;border-radius:3px;"));
    v->setAttribute(Qt::WA_StyledBackground, true);
    return v;
}

/// One panel's content: index image, wrapping text, a 140 x 140 code picture at the bottom.
QLabel *fillPanel(QWidget *bg, const QString &indexImage, const QString &text)
{
    auto *index = new QLabel(bg);
    index->setGeometry(20, 20, 20, 20);
    index->setPixmap(TRVImages::imageNamed(indexImage).scaled(20, 20, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    index->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *label = new KQLabel(bg);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("background:transparent;"));
    DialogLook::styleLabel(label, TRVColor::colorWithHex(0x333333), 13);
    // The text starts 47 px in: a 20 px margin, the 20 px index picture and a 7 px gap. In a 214
    // px panel that leaves 214 - 47 - 16 = 151 px of width.
    const int labelX = 20 + 20 + 7;
    const int labelW = bg->width() - labelX - 16;
    label->setGeometry(labelX, 20, labelW, std::max(20, label->heightForWidth(labelW)));
    auto *code = new QLabel(bg);
    // Centred near the bottom. In a 214 x 240 panel this is x = (214 - 140) / 2 = 37 and y = 240 -
    // 20 - 140 = 80.
    code->setGeometry((bg->width() - 140) / 2, bg->height() - 20 - 140, 140, 140);
    code->setAlignment(Qt::AlignCenter);
    return code;
}
}  // namespace

void AuthenticationQRCodeView::setServices(Services s) { services() = std::move(s); }

AuthenticationQRCodeView::AuthenticationQRCodeView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("AuthenticationQRCodeView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_titleLbl = new KQLabel(this);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_titleLbl->setText(TRVLocalized(QStringLiteral("Please complete real-name authentication first")));
    DialogLook::styleLabel(m_titleLbl, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);
    const QSize titleSize = m_titleLbl->sizeHint();
    m_titleLbl->setGeometry((kWidth - titleSize.width()) / 2, 28, titleSize.width(), titleSize.height());

    // Both panels sit 25 px above the bottom, at y = 324 - 25 - 240 = 59. The left one is at x =
    // 30, the right one at 498 - 30 - 214 = 254.
    m_downloadBG = panel(this, QRect(30, kHeight - 25 - 240, 214, 240));
    m_downloadBG->setObjectName(QStringLiteral("downloadBGView"));
    m_authBG = panel(this, QRect(kWidth - 30 - 214, kHeight - 25 - 240, 214, 240));
    m_authBG->setObjectName(QStringLiteral("AuthenticationBGView"));

    m_closeBtn = new KQButton(this);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    const QPixmap close = TRVImages::imageNamed(QStringLiteral("window_close"));
    m_closeBtn->setImage(close);
    m_closeBtn->setImagePosition(KQButton::ImageOnly);
    m_closeBtn->setBorderWidth(0);
    m_closeBtn->setButtonColor(Qt::transparent);
    m_closeBtn->setActiveButtonColor(Qt::transparent);
    // Sizes the button in device-independent pixels; a missing image falls back to 13 x 13.
    const QSize closeSize = close.isNull() ? QSize(13, 13) : close.size() / close.devicePixelRatio();
    m_closeBtn->setGeometry(kWidth - 16 - closeSize.width(), 16, closeSize.width(), closeSize.height());
    m_closeBtn->setTarget(this, [this](KQButton *) { closeWindow(); });

    m_downloadCode = fillPanel(m_downloadBG, QStringLiteral("smrz_1"),
                               TRVLocalized(QStringLiteral("Scan the code to download the Narel app")));
    m_downloadCode->setObjectName(QStringLiteral("downloadCodeImage"));
    m_downloadCode->setStyleSheet(QStringLiteral("background:white;"));
    const QPixmap download = TRVImages::imageNamed(QStringLiteral("app_download_qr"));
    if (!download.isNull())
        m_downloadCode->setPixmap(download.scaled(125, 125, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_authImage = fillPanel(m_authBG, QStringLiteral("smrz_2"),
                            TRVLocalized(QStringLiteral("Use the app to scan the code for real-name authentication")));
    m_authImage->setObjectName(QStringLiteral("authenticationImage"));
    m_authImage->setStyleSheet(QStringLiteral("background:transparent;"));

    requestCode();
    setupIM();
}

AuthenticationQRCodeView::~AuthenticationQRCodeView() = default;

void AuthenticationQRCodeView::showForSignIn(QWidget *page, QPointer<AuthenticationQRCodeView> &current, bool &observed,
                                             std::function<void()> onDisconnect)
{
    TRV_ASSERT_MAIN_THREAD();
    // Only one dialog per page: the previous one is closed before `current` is replaced.
    if (current)
        current->closeWindow();
    current = showOver(page);
    // `observed` is kept by the caller, so repeated sign-in results register the disconnect
    // observer only once.
    if (observed)
        return;
    observed = true;
    // `current` is a member of `page`: the observer goes with the page.
    QPointer<AuthenticationQRCodeView> *open = &current;
    NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ImDisconnect"),
        [open, onDisconnect](const Notification &) {
            // Reads `current` when the notification arrives, so it closes whichever dialog is open
            // then, not the one shown at registration.
            if (*open)
                (*open)->closeWindow();
            if (onDisconnect)
                onDisconnect();
        },
        page);
}

AuthenticationQRCodeView *AuthenticationQRCodeView::showOver(QWidget *page)
{
    TRV_ASSERT_MAIN_THREAD();
    auto *view = new AuthenticationQRCodeView;
    auto *window = new KQWindow(view);
    // The window is deleted once it is closed.
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    // A null page gives the mask no parent window.
    window->runChildMask(page ? page->window() : nullptr);
    return view;
}

void AuthenticationQRCodeView::requestCode()
{
    // The first fetch at once, then one every hour while the dialog exists.
    m_timer = new TRVCountdown(this);
    m_timer->start(kRefreshMs, 0, TRVCountdown::FirstTick::AtOnce, [this](int) { fetchCode(); });
}

void AuthenticationQRCodeView::fetchCode()
{
    // Counts every fetch attempt, answered or not; codeRequests exposes the count.
    ++m_requests;
    QPointer<AuthenticationQRCodeView> self(this);
    // The QPointer lets a reply that arrives after the dialog is destroyed return without touching
    // it.
    Answer answer = [self](const std::optional<RequestModel> &model) {
        if (!self || self->m_closed || !model)
            return;  // a late reply for a closed dialog changes nothing
        const QVariant data = model->Data;
        // Only string data is read; any other type is dropped without a log line, while an
        // unreadable picture is logged.
        if (data.userType() != QMetaType::QString)
            return;
        const QImage image = TRVPictureText::decode(data.toString());
        if (image.isNull()) {
            log(QStringLiteral("GetIdVerifyQrCode: unreadable picture"));
            return;
        }
        self->m_authImage->setPixmap(QPixmap::fromImage(image).scaled(140, 140, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    // An injected fetch replaces the service call entirely.
    if (services().fetchQrCode) {
        services().fetchQrCode(std::move(answer));
        return;
    }
    TRVMeetingService::requestVerifyQrCode_urlWithParams(
        {}, [answer](bool, const QString &, const std::optional<RequestModel> &model) { answer(model); });
}

void AuthenticationQRCodeView::setupIM()
{
    // Messaging is connected whatever the token reply holds, also after a transport failure, but
    // only while the dialog is open: a reply that comes after it closed (and ended the messaging
    // session) connects nothing.
    QPointer<AuthenticationQRCodeView> self(this);
    auto connect = [self] {
        if (!self || self->m_closed) {
            log(QStringLiteral("GetImToken: the dialog closed, messaging not connected"));
            return;
        }
        if (services().connectServer) {
            services().connectServer();
        } else {
            TRVIMManager::sharedManager().connectServer();
        }
    };
    if (services().fetchImToken) {
        services().fetchImToken([connect](const std::optional<RequestModel> &) { connect(); });
        return;
    }
    TRVMeetingService::requestIMToken_urlWithParams({}, [connect](bool, const QString &, const std::optional<RequestModel> &) { connect(); });
}

void AuthenticationQRCodeView::closeWindow()
{
    TRV_ASSERT_MAIN_THREAD();
    // Repeat calls, such as from the close box and then from ImDisconnect, do nothing.
    if (m_closed)
        return;
    // Set before the mask is stopped and messaging is ended, so replies arriving later already see
    // the dialog as closed.
    m_closed = true;
    // Only a KQWindow host has a mask to stop.
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopChildMask();
    if (services().logoutIM)
        services().logoutIM();
    else
        TRVLoginUiHooks::logoutIM();
}
