/*
 * Runs the picture-code dialog. The constructor builds the fixed 350 x 228 layout and fetches the
 * first picture, and each reply replaces the picture and key. A confirm either fails here (an
 * empty field, or an older-form answer that is late or does not match) or hands the key and text
 * to confirmBlock, then waits, busy, for the page's completion. askOver ties a dialog to a page
 * through a click-swallowing cover, so removing the cover and closing the dialog go together. The
 * m_busy flag and the m_request counter decide which of the page's completions still count.
 */
#include "account/GraphicVerificationView.h"

#include "uikit/TRVDialogKeys.h"

#include "core/RequestModel.h"
#include "core/TRVMeetingService.h"
#include "core/TRVUserInfo.h"
#include "core/TRVUtil.h"
#include "core/TRVPictureText.h"
#include "platform/Bundle.h"
#include "platform/Singletons.h"
#include "uikit/CTToast.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/KQWindow.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

namespace {
// Process-wide hook storage: when fetch is set, getVCodeGif calls it instead of the meeting
// service, so tests can feed replies.
struct Hooks
{
    GraphicVerificationView::Fetch fetch;
};
Hooks &hooks()
{
    static SingletonHolder<Hooks> holder;
    return holder.get();
}
}  // namespace

// Applies to every dialog's later fetches, including the new picture after a wrong answer; an
// empty function restores the service request.
void GraphicVerificationView::setFetch(Fetch fetch) { hooks().fetch = std::move(fetch); }

GraphicVerificationView::GraphicVerificationView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GraphicVerificationView"));
    resize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);  // the dialog's white panel
    setPalette(pal);
    // Back to front as the design adds them: title, picture button, picture, field, underline,
    // OK, Cancel, the close box.
    m_title = new KQLabel(this);
    m_title->setObjectName(QStringLiteral("titleLbl"));
    m_title->setText(TRVLocalized(QStringLiteral("Please enter the verification code")));
    TRVDialog::styleLabel(m_title, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);
    m_title->adjustSize();
    m_title->move((kWidth - m_title->width()) / 2, 30);
    // QRect::bottom() is the last pixel row, so +1 gives the title's lower edge: a title at y 30
    // and 20 high has bottom 49, which puts the picture row at 70.
    const int belowTitle = m_title->geometry().bottom() + 1 + 20;
    m_imgBtn = new KQButton(this);
    m_imgBtn->setObjectName(QStringLiteral("imgBtn"));
    m_imgBtn->setButtonColor(Qt::transparent);
    m_imgBtn->setActiveButtonColor(Qt::transparent);
    m_imgBtn->setBorderWidth(0);
    m_imgBtn->setGeometry((kWidth - 100) / 2, belowTitle, 100, 30);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("imgView"));
    m_image->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
    m_image->setGeometry((kWidth - 100) / 2, belowTitle, 100, 30);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click on the picture reaches the button
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("verificationTf"));
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFrame(false);
    m_field->setGeometry((kWidth - 120) / 2, belowTitle + 30 + 20, 120, 24);
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("verificationLine"));
    line->setStyleSheet(QStringLiteral("background:#333333;"));
    line->setGeometry((kWidth - 130) / 2, m_field->geometry().bottom() + 1 + 3, 130, 1);
    m_confirm = new KQButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmBtn"));
    m_confirm->setTitle(TRVLocalized(QStringLiteral("OK")));
    TRVDialog::fillButton(m_confirm, 4, 14, QFont::Medium);
    // OK and Cancel sit 72 in from each side: OK at x 350 - 72 - 92 = 186, and both at y 228 - 18
    // - 30 = 180.
    m_confirm->setGeometry(kWidth - 72 - 92, kHeight - 18 - 30, 92, 30);
    m_cancel = new KQButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelBtn"));
    m_cancel->setTitle(TRVLocalized(QStringLiteral("Cancel")));
    TRVDialog::outlineButton(m_cancel, 4, 14, QFont::Medium);
    m_cancel->setGeometry(72, kHeight - 18 - 30, 92, 30);
    // The close box: the "window_close" image at its own size, 16 in from the top and right.
    m_close = TRVDialog::newCloseButton(this, kWidth);
    m_close->setFocusPolicy(Qt::NoFocus);

    m_imgBtn->setTarget(this, [this](KQButton *) { btnHandler(); });
    m_confirm->setTarget(this, [this](KQButton *) { confirmHandler(); });
    m_cancel->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_close->setTarget(this, [this](KQButton *) { closeWindow(); });
    // Return confirms, Esc cancels.
    TRVDialogKeys::install(this, m_confirm, [this] { closeWindow(); });
    // Only user edits are filtered; setText emits textChanged but not textEdited, so this does not
    // re-enter. Any character outside A-Z, a-z and 0-9 empties the whole field, and 5 or more
    // characters are cut to the first 4, so pasting "ab12cd" leaves "ab12".
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9]+$"));
        if (!ok.match(text).hasMatch())
            m_field->setText(QString());
        else if (text.size() >= 5)
            m_field->setText(text.left(4));
    });
    getVCodeGif();
}

void GraphicVerificationView::btnHandler() { getVCodeGif(); }

void GraphicVerificationView::getVCodeGif()
{
    // The guard drops a reply that arrives after the dialog is deleted.
    QPointer<GraphicVerificationView> self(this);
    auto done = [self](const std::optional<RequestModel> &model) {
        if (self)
            self->onReply(model);
    };
    if (hooks().fetch) {
        hooks().fetch(done);
        return;
    }
    // The success flag and message are ignored; a failed request still reaches onReply, which
    // keeps the current picture when there is no usable model.
    TRVMeetingService::requestVCodeGifWithParams({}, [done](bool, const QString &, const std::optional<RequestModel> &model) { done(model); });
}

void GraphicVerificationView::onReply(const std::optional<RequestModel> &model)
{
    // Each early return leaves the previous picture, key and answer in place.
    if (!model || model->Data.type() != QVariant::Map)
        return;
    const QVariantMap data = model->Data.toMap();
    const QVariant gif = data.value(QStringLiteral("GIFBase64"));
    if (gif.type() != QVariant::String)
        return;
    // Only the text after the last comma is decoded, so a prefix such as "data:image/gif;base64,"
    // is dropped; text without a comma is decoded whole.
    const QImage image = TRVPictureText::decode(gif.toString().section(QLatin1Char(','), -1));
    if (image.isNull())
        return;
    // The picture at its own size, centred, 20 below the title (over the 100 x 30 button).
    m_image->setPixmap(QPixmap::fromImage(image));
    // The picture keeps its own size, centred on the button's row: a 120-wide picture lands at x
    // (350 - 120) / 2 = 115.
    m_image->setGeometry((kWidth - image.width()) / 2, m_imgBtn->y(), image.width(), image.height());
    m_key = data.value(QStringLiteral("Key")).toString();
    const QVariant plain = data.value(QStringLiteral("PlainTextEncode"));
    // Without an embedded answer (the newer form) both fields are cleared, which makes
    // confirmHandler skip the local check.
    if (plain.type() != QVariant::String) {
        m_codeStr.clear();
        m_timeInterval.reset();
        return;
    }
    // If decryption yields nothing, the stored answer is empty and any non-empty entry fails the
    // local check; the time taken here starts the 300 s window.
    m_codeStr = TRVUserInfo::decryptOptions(plain.toString(), QJsonValue(QJsonObject::fromVariantMap(data))).value_or(QString());
    m_timeInterval = TRVUtil::getTimeInterval();
}

void GraphicVerificationView::confirmHandler()
{
    // A confirm while the page's request runs is ignored, so Return cannot send twice.
    if (m_busy)
        return;
    const QString typed = m_field->text();
    bool ok = !typed.isEmpty();
    if (ok && m_timeInterval) {  // the older form carries its answer: check it here first
        // For example, a picture fetched at 1000 and confirmed at 1301 gives 301 > 300, which
        // counts as wrong even when the text matches.
        const qint64 elapsed = TRVUtil::getTimeInterval() - *m_timeInterval;
        ok = elapsed <= kAnswerLifetimeS && typed.compare(m_codeStr, Qt::CaseInsensitive) == 0;
    }
    if (!ok) {
        wrongAnswer();
        return;
    }
    // A copy is called, so the callback survives even if confirmBlock is reassigned while it runs.
    const Confirm confirm = confirmBlock;
    if (!confirm) {
        closeWindow();
        return;
    }
    // Open and disabled while the page's request runs; its outcome decides (see the header).
    setBusy(true);
    // Each request gets a new number; a completion that is not the latest, or that comes once the
    // dialog is no longer busy, is ignored and returns false.
    const quint64 request = ++m_request;
    QPointer<GraphicVerificationView> self(this);
    confirm(m_key, typed, [self, request](int code) -> bool {
        if (!self || !self->m_busy || self->m_request != request)
            return false;  // gone, or already answered: the page reports
        // Busy is cleared first because closeWindow does nothing while busy.
        self->setBusy(false);
        if (code == kWrongAnswerCode) {
            self->wrongAnswer();
            return true;
        }
        self->closeWindow();
        return false;
    });
}

void GraphicVerificationView::wrongAnswer()
{
    CTToast::toast(TRVLocalized(QStringLiteral("Verification code error")));
    m_field->clear();
    // Every wrong answer, whether found here or reported by the page, also fetches a new picture
    // and key.
    getVCodeGif();
}

void GraphicVerificationView::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *w : {static_cast<QWidget *>(m_confirm), static_cast<QWidget *>(m_cancel),
                       static_cast<QWidget *>(m_close), static_cast<QWidget *>(m_imgBtn),
                       static_cast<QWidget *>(m_field)})
        w->setEnabled(!busy);
    if (!busy)
        m_field->setFocus(Qt::OtherFocusReason);
}

void GraphicVerificationView::closeWindow()
{
    if (m_busy)
        return;  // the request's outcome closes it (Esc and the window's keys included)
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopNormal();
    // cancelBlock runs on every close that gets past the busy check, a successful confirm
    // included; askOver uses it to remove the cover.
    if (cancelBlock)
        cancelBlock();
}

QWidget *GraphicVerificationView::askOver(QWidget *page, Confirm confirm)
{
    // The cover is a child of the page, raised above its siblings and with no background of its
    // own, so the page stays visible but takes no clicks.
    auto *cover = new QWidget(page);  // swallows clicks while the dialog is up
    cover->setAttribute(Qt::WA_NoSystemBackground);
    cover->setGeometry(page->rect());
    cover->show();
    cover->raise();
    auto *dialog = new GraphicVerificationView;
    QPointer<QWidget> coverGuard(cover);
    dialog->cancelBlock = [coverGuard] {
        if (coverGuard)
            coverGuard->deleteLater();
    };
    dialog->confirmBlock = std::move(confirm);
    // The page gone (and its request's outcome with it): the dialog closes rather than wait.
    QObject::connect(cover, &QObject::destroyed, dialog, [dialog] {
        dialog->setBusy(false);
        dialog->closeWindow();
    });
    auto *w = new KQWindow(dialog);
    // One window per request: closed (cancel, confirm, the page gone) it goes with its dialog.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->runChild(page->window());
    // The code field has the focus when the dialog comes up.
    dialog->m_field->setFocus(Qt::OtherFocusReason);
    // Deleting the returned cover also closes the dialog through the destroyed connection.
    return cover;
}
