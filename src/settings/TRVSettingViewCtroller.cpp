/*
 * The proxy settings page: a checkbox row with a detect button, four input rows (server, port,
 * user, password), and a row with save and cancel buttons and a message line. The checkbox makes
 * the fields editable. Detect and save each run one check through the entered proxy against the
 * service's config address, and only an envelope reply passes. Saving with the box off stores the
 * typed fields, clears the client's proxy and switches the system proxy off. Saving with it on
 * stores the record only after a passed check, then applies it to the client and queues the system
 * change. Every exit goes through _dimiss, which acts only once.
 */
#include "settings/TRVSettingViewCtroller.h"

#include "core/HostStorage.h"
#include "core/TRVClientProxy.h"
#include "core/TRVNetworkService.h"
#include "core/TRVSessionManager.h"
#include "core/TRVUtilHttp.h"
#include "core/ToastSink.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "platform/UserDefaults.h"
#include "settings/TRVSettingReplies.h"
#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVPresentAnimator.h"

#include <QKeyEvent>
#include <QLabel>

namespace {

// Title keys and object names of the four input rows, in field order; row i's field gets tag
// kFirstTag + i.
const char *const kRowKeys[4] = {"HttpProxyUrl", "HttpProxyPort", "HttpProxyUsername", "HttpProxyPassword"};

// Strips only spaces and tabs, unlike QString::trimmed, which also strips newlines and other
// whitespace. Example: " \t8080 " becomes "8080".
QString trimBlanks(const QString &s)
{
    int b = 0, e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

QString colorText(quint32 hex) { return TRVColor::colorWithHex(hex).name(); }

// A background of 0xFFFFFFFF means no background: the background colours and radius stay at the
// button's defaults. White (0xFFFFFF) is still a real colour.
TRVAnswerButton *textButton(const QString &title, quint32 color, quint32 background, int fontSize, QWidget *parent)
{
    auto *b = new TRVAnswerButton(parent);
    b->setCanSelected(false);
    QFont f = b->font();
    f.setPixelSize(fontSize);
    b->setFont(f);
    const QColor c = TRVColor::colorWithHex(color);
    b->setNormalColor(c);
    b->setHoverColor(c);
    b->setHighlightColor(c);
    if (background != 0xFFFFFFFFu) {
        b->setBackgroundNormalColor(TRVColor::colorWithHex(background));
        b->setBackgroundHoverColor(TRVColor::colorWithHex(background));
        b->setBackgroundHighlightColor(TRVColor::colorWithHex(background));
        b->setCommonRadius(4);
    }
    b->setTitle(title);
    return b;
}

}  // namespace

// ---- rows ----------------------------------------------------------------------------------

TRVSettingCell::TRVSettingCell(bool secure, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(42);
    m_title = new QLabel(this);
    m_title->setStyleSheet(QStringLiteral("font-size:14px;color:%1;").arg(colorText(0x5A5A5A)));
    m_title->setGeometry(0, 8, 110, 26);
    m_input = secure ? new TRVSecureTextField(this) : new TRVTextField(this);
    // The read-only rule greys the fields while the proxy box is off.
    m_input->setStyleSheet(QStringLiteral("QLineEdit{font-size:14px;color:%1;background:#FFFFFF;border:1px solid #C4C5CC;}"
                                          "QLineEdit:read-only{color:#999999;background:#F5F5F5;}")
                               .arg(colorText(0x202020)));
    // 110 for the title, a gap of 6 and 220 for the input make 336, the row width showEvent uses.
    m_input->setGeometry(116, 8, 220, 26);
}

void TRVSettingCell::setTitle(const QString &title) { m_title->setText(title); }

TRVDetectCell::TRVDetectCell(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(42);
    m_select = new TRVAnswerButton(this);
    m_select->setObjectName(QStringLiteral("useProxyBox"));
    m_select->setCanSelected(true);
    m_select->setHasBorder(true);
    m_select->setBorderNormalColor(TRVColor::colorWithHex(0xC4C5CC));
    m_select->setBorderHoverColor(TRVColor::colorWithHex(0x035BED));
    m_select->setBorderSelectedColor(TRVColor::colorWithHex(0x035BED));
    m_select->setBorderNormalWidth(1);
    m_select->setBorderHoverWidth(1);
    m_select->setBorderSelectedWidth(1);
    m_select->setBackgroundNormalColor(TRVColor::colorWithHex(0xFFFFFF));
    m_select->setBackgroundHoverColor(TRVColor::colorWithHex(0xFFFFFF));
    m_select->setBackgroundSelectedColor(TRVColor::colorWithHex(0x035BED));
    m_select->setCommonRadius(3);
    // A 16 box at 13 centres it in the 42 high row (13 + 16 + 13).
    m_select->setGeometry(0, 13, 16, 16);
    m_caption = new QLabel(qtTrId("ProxySetting"), this);
    m_caption->setStyleSheet(QStringLiteral("font-size:14px;color:%1;").arg(colorText(0x202020)));
    m_caption->setGeometry(24, 8, 200, 26);
    m_detect = textButton(qtTrId("detect"), 0x202020, 0xFFFFFFFFu, 12, this);
    m_detect->setObjectName(QStringLiteral("detectButton"));
    // 276 + 60 ends the button at the row's 336 right edge.
    m_detect->setGeometry(276, 8, 60, 26);
}

TRVHandleCell::TRVHandleCell(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(70);
    m_save = textButton(qtTrId("ProxySaveSet"), 0xFFFFFF, 0x035BED, 16, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setGeometry(40, 12, 120, 34);
    m_cancel = textButton(qtTrId("ProxyCancleSet"), 0x5A5A5A, 0xECECEC, 16, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setGeometry(176, 12, 120, 34);
    m_error = new QLabel(this);
    // With plain text, markup in the message is shown as written and never rendered.
    m_error->setTextFormat(Qt::PlainText);  // what the proxy check met (a network's own text)
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setStyleSheet(QStringLiteral("font-size:12px;color:%1;").arg(colorText(0xF30000)));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // The message sits under the buttons (12 + 34 = 46) and ends at the cell's 70 height (48 +
    // 22).
    m_error->setGeometry(0, 48, 336, 22);
    m_error->hide();
}

void TRVHandleCell::showError(const QString &text)
{
    // Despite the name, success texts such as ProxySuccess and ProxySaveSuccess are shown here
    // too.
    m_error->setText(text);
    m_error->show();
}

void TRVHandleCell::hideError()
{
    if (m_error->isVisible())
        m_error->hide();
}

// ---- the page ------------------------------------------------------------------------------

TRVSettingViewCtroller::TRVSettingViewCtroller(QWidget *parent)
    : QWidget(parent)
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("TRVSettingViewCtroller"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The logo, centred, 60 below the top.
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logo"));
    const QString logoName = qtTrId("newlogo_img");
    // qtTrId returns the id itself when no translation exists, so an untranslated key falls back
    // to the start_logo image.
    QPixmap logo = TRVImages::imageNamed(logoName.isEmpty() || logoName == QLatin1String("newlogo_img")
                                             ? QStringLiteral("start_logo")
                                             : logoName);
    m_logo->setPixmap(logo);
    // The label takes the pixmap's size so showEvent can centre it.
    m_logo->adjustSize();
    buildRows();
}

TRVSettingViewCtroller::~TRVSettingViewCtroller()
{
    // Cancels a check still pending; the reply callbacks also guard with a QPointer in case the
    // page is gone.
    if (m_checkTask)
        m_checkTask->cancel();
}

void TRVSettingViewCtroller::buildRows()
{
    const bool useProxy = UserDefaults::standard().boolForKey(QStringLiteral("UseProxy"));
    m_detectCell = new TRVDetectCell(this);
    // The stored flag sets both the button's drawn state and its selected value.
    m_detectCell->selectButton()->setButtonState(useProxy ? TRVAnswerButtonStateSelected : TRVAnswerButtonStateNormal);
    m_detectCell->selectButton()->setSelected(useProxy);
    m_detectCell->selectButton()->_addTarget(this, [this] { onSelectStyleClick(); });
    m_detectCell->detectButton()->_addTarget(this, [this] { onDetectClick(); });
    m_rows << m_detectCell;

    // The stored record, read once.
    const TRVProxyInfo stored = TRVProxyInfo::unarchive().value_or(TRVProxyInfo());
    const QString values[4] = {stored.server(), stored.port(), stored.user(), stored.pwd()};
    for (int i = 0; i < 4; ++i) {
        auto *cell = new TRVSettingCell(i == 3, this);
        cell->setTitle(qtTrId(kRowKeys[i]));
        TRVTextField *f = cell->inputField();
        f->setObjectName(QString::fromLatin1(kRowKeys[i]));
        // The tag sets the Tab order in _exchangeFirstResponder.
        f->setProperty("tag", kFirstTag + i);
        f->setText(values[i]);
        f->setTrvdelegate(this, this);
        f->installEventFilter(this);
        // textEdited fires only for the user's edits, not for setText, so the setText in
        // controlTextDidChange does not call it again.
        connect(f, &QLineEdit::textEdited, this, [this, f] { controlTextDidChange(f); });
        m_fields[i] = f;
        m_rows << cell;
    }
    m_handelCell = new TRVHandleCell(this);
    m_handelCell->saveButton()->_addTarget(this, [this] { onSaveSettingClick(); });
    m_handelCell->cancelButton()->_addTarget(this, [this] { onCancelSettingClick(); });
    m_rows << m_handelCell;
    // Sets read-only before the page is shown; isVisible is false here, so no field takes focus
    // yet.
    _changeFieldsState(useProxy);
}

void TRVSettingViewCtroller::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Laid out for the size the opener gave: the logo 60 below the top, the rows under it.
    const int w = 336;
    m_logo->move((width() - m_logo->width()) / 2, 60);
    // Rows start 24 below the logo but never above 150. Example: an 80 high logo gives max(164,
    // 150) = 164.
    int y = std::max(60 + m_logo->height() + 24, 150);
    for (QWidget *row : m_rows) {
        row->setGeometry((width() - w) / 2, y, w, row->height());
        y += row->height();
    }
    // Applied again on each show; the page is visible now, so an editable page gives the server
    // field focus.
    _changeFieldsState(m_detectCell->selectButton()->selected());
}

TRVAnswerButton *TRVSettingViewCtroller::seletButton() const { return m_detectCell->selectButton(); }

void TRVSettingViewCtroller::_changeFieldsState(bool editable)
{
    for (TRVTextField *f : m_fields)
        f->setReadOnly(!editable);
    m_detectCell->detectButton()->setVisible(editable);
    if (editable && isVisible())
        serverField()->becomeFirstResponder();
}

void TRVSettingViewCtroller::onSelectStyleClick()
{
    const bool on = seletButton()->selected();
    TRVLogs::logLevelInfo(QStringLiteral("useProxy:%1").arg(on ? 1 : 0), TRVLogs::TagPage);
    _changeFieldsState(on);
}

void TRVSettingViewCtroller::textfieldDidBegainEdit_(QLineEdit *field)
{
    m_currentField = qobject_cast<TRVTextField *>(field);
    m_handelCell->hideError();
}

void TRVSettingViewCtroller::controlTextDidChange(TRVTextField *field)
{
    if (!field)
        return;
    QString text = trimBlanks(field->text());
    // Cuts a pasted or typed port longer than kPortLimit to its first kPortLimit characters.
    if (field == portField() && text.size() > kPortLimit) {
        text = text.left(kPortLimit);
        TRVLogs::logLevelInfo(QStringLiteral("端口号超过最大长度!"), TRVLogs::TagPage);
    }
    if (field == serverField() && text.size() > kHostLimit)
        text = text.left(kHostLimit);
    // Writes back only when trimming or cutting changed the text, so the cursor is left alone
    // otherwise.
    if (text != field->text())
        field->setText(text);
}

// Tab order is server, port, user, password, then back to server. With no current field or an
// unknown tag, focus goes to the server field.
void TRVSettingViewCtroller::_exchangeFirstResponder()
{
    TRVTextField *next = serverField();
    if (m_currentField) {
        const int t = m_currentField->property("tag").toInt();
        if (t - kFirstTag >= 0 && t - kFirstTag < 3)
            next = m_fields[t - kFirstTag + 1];
    }
    m_currentField = next;
    next->becomeFirstResponder();
}

bool TRVSettingViewCtroller::eventFilter(QObject *watched, QEvent *event)
{
    // Tab inside the page's own fields only; every other key goes on as usual.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Shift+Tab and other modified Tabs have modifiers, so they are not caught here.
        if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) {
            _exchangeFirstResponder();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TRVProxyInfo TRVSettingViewCtroller::typedRecord() const
{
    return TRVProxyInfo(serverField()->text(), portField()->text(), userField()->text(), pwdField()->text());
}

void TRVSettingViewCtroller::_checkProxy(std::function<void(const TRVProxyInfo &)> passed)
{
    TRV_ASSERT_MAIN_THREAD();
    // A click while a check is pending is ignored without any message.
    if (m_checkTask)
        return;  // one check at a time
    const TRVProxyInfo candidate = typedRecord();
    if (candidate.server().isEmpty()) {
        m_handelCell->showError(qtTrId("ProxyUrlEmpty"));
        return;
    }
    if (candidate.portNumber() == 0) {
        m_handelCell->showError(qtTrId("ProxyPortInvalid"));
        return;
    }
    // The check needs an http or https address with a host; anything else fails before a request
    // is sent.
    const QUrl url(getUrl(QStringLiteral("config/getConfig")));
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().isEmpty()) {
        checkFailed(QStringLiteral("no service address"));
        return;
    }
    // A session of its own: the entered proxy, no cache, 10 s, none of the client's headers.
    m_checkManager = TRVSessionManager::create();
    // The session is stored in m_checkManager and replaced by each new check.
    m_checkManager->setProxy(candidate.networkProxy());
    m_checkManager->setIgnoreLocalCache(true);
    m_checkManager->setTimeoutMs(kCheckTimeoutMs);
    QPointer<TRVSettingViewCtroller> self(this);
    m_checkTask = m_checkManager->POST(
        url, {},
        [self, candidate, passed](const std::shared_ptr<TRVHttpTask> &, const QVariant &reply) {
            if (!self)
                return;
            // The task is cleared before the reply is judged, so the next click can start a new
            // check.
            self->m_checkTask.reset();
            // The service's envelope proves the route; anything else (a portal's page) does not.
            if (!TRVProxyCheckReply::isServiceEnvelope(reply)) {
                self->checkFailed(QStringLiteral("the reply is not the service's"));
                return;
            }
            TRVLogs::logLevelInfo(QStringLiteral("checkProxySucess"), TRVLogs::TagPage);
            self->m_handelCell->showError(qtTrId("ProxySuccess"));
            HostStorage::setKNetwork(false);
            HostStorage::RemoveLoginError();
            // Only save passes a continuation; detect passes none and stops at the message.
            if (passed)
                passed(candidate);
        },
        [self](const std::shared_ptr<TRVHttpTask> &, const TRVHttpError &e) {
            if (!self)
                return;
            self->m_checkTask.reset();
            // The user sees the same toast for every failure; the code and description go only to
            // the log.
            self->checkFailed(QStringLiteral("%1 %2").arg(e.code).arg(e.description));
        });
}

void TRVSettingViewCtroller::checkFailed(const QString &why)
{
    TRVLogs::logLevelInfo(QStringLiteral("checkProxyError:%1").arg(why), TRVLogs::TagPage);
    ToastSink::showHub(this, qtTrId("ProxyAuthFailed"));
}

void TRVSettingViewCtroller::onDetectClick()
{
    TRVLogs::logLevelInfo(QStringLiteral("detect proxy"), TRVLogs::TagPage);
    _checkProxy({});
}

void TRVSettingViewCtroller::onSaveSettingClick()
{
    TRV_ASSERT_MAIN_THREAD();
    // With the box off there is no check: the typed fields are stored as they are.
    if (!seletButton()->selected()) {
        const TRVProxyInfo typed = typedRecord();
        if (!typed.archive())
            TRVLogs::logLevelError(QStringLiteral("the proxy fields could not be stored"), TRVLogs::TagError);
        // The client's channels go direct now; the computer-wide switch-off runs on a worker.
        TRVClientProxy::clear();
        // No context object and no completion are given, so the result of the system switch-off is
        // never shown. It runs even when storing failed.
        TRVNetworkService::queueSystemProxyChange(nullptr, [] { return TRVNetworkService::offSystemProxy(); }, {});
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        UserDefaults::standard().synchronize();
        _dimiss();
        return;
    }
    QPointer<TRVSettingViewCtroller> self(this);
    // With the box on, nothing is stored unless the check passes.
    _checkProxy([self](const TRVProxyInfo &info) {
        if (!self)
            return;
        TRVLogs::logLevelInfo(QStringLiteral("saveSettingCheck:%1").arg(info.server()), TRVLogs::TagPage);
        if (!info.archive()) {
            self->m_handelCell->showError(qtTrId("ProxySaveFailed"));
            return;
        }
        // The box is read again when the check returns, so the flag records its state at that
        // moment.
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), self->seletButton()->selected());
        UserDefaults::standard().synchronize();
        self->_setNetworkservice(info);
    });
}

void TRVSettingViewCtroller::_setNetworkservice(const TRVProxyInfo &info)
{
    // The client's own channels and the meeting SDK take the proxy at once.
    TRVClientProxy::apply(info);
    QPointer<TRVSettingViewCtroller> self(this);
    TRVNetworkService::queueSystemProxyChange(
        this, [info] { return TRVNetworkService::setSystemProxyWith(info); },
        [self](int result) {
            if (!self)
                return;
            if (result == TRVNetworkService::kSuccess) {
                self->m_handelCell->showError(qtTrId("ProxySaveSuccess"));
                // The page closes kDismissDelayMs after the success message is shown.
                Scheduler::instance().after(kDismissDelayMs, self.data(), [self] { self->_dimiss(); });
                return;
            }
            TRVLogs::logLevelError(QStringLiteral("system proxy not changed (%1); the client uses the proxy").arg(result),
                                   TRVLogs::TagError);
            // On a system failure the page stays open with the client-only message.
            self->m_handelCell->showError(qtTrId("ProxySavedClientOnly"));
        });
}

void TRVSettingViewCtroller::onCancelSettingClick() { _dimiss(); }

void TRVSettingViewCtroller::_dimiss()
{
    // Guards against a second dismissal, for example when the delayed close fires after cancel.
    if (m_dismissed)
        return;
    m_dismissed = true;
    // SettingDone is copied first, and the call after dismissController uses that local copy.
    const std::function<void()> done = SettingDone;
    TRVPresentation::dismissController(this);
    if (done)
        done();
}

bool TRVSettingViewCtroller::windowShouldClose()
{
    // Closing the window with the box off clears the flag and removes the stored record. With it
    // on, nothing changes. Closing is never refused.
    if (!seletButton()->selected()) {
        UserDefaults::standard().setBool(QStringLiteral("UseProxy"), false);
        UserDefaults::standard().synchronize();
        TRVProxyInfo::removeArchive();
    }
    return true;
}
