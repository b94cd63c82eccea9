#include "account/FraudWarningView.h"

#include "account/DialogLook.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVCountdown.h"
#include "uikit/TRVPresentAnimator.h"
#include "uikit/TRVViewHelpers.h"

#include <QEvent>
#include <QPointer>

#include <functional>

namespace {
const char kTitleKey[] =
    "Be wary of strangers who ask you to share your screen, check each other's identity before continuing, "
    "avoid being cheated, in case of fraud, please call 110 for the first time!";
const char kButtonKey[] = "I got it";
}  // namespace

FraudWarningView::FraudWarningView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("FraudWarningView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_titleLbl = new KQLabel(this);
    m_titleLbl->setObjectName(QStringLiteral("titleLbl"));
    m_titleLbl->setText(TRVLocalized(QString::fromLatin1(kTitleKey)));
    m_titleLbl->setWordWrap(true);
    DialogLook::styleLabel(m_titleLbl, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);

    m_confirmBtn = new KQButton(this);
    m_confirmBtn->setObjectName(QStringLiteral("confirmBtn"));
    DialogLook::fillButton(m_confirmBtn, 4, 14);
    m_confirmBtn->setEnabled(false);
    m_confirmBtn->setTarget(this, [this](KQButton *) { confirmHandler(); });

    // Layout: the label 26 in from both sides, its centre 20 above the notice's; the button
    // 120 x 30, centred, 18 above the bottom.
    const int labelW = kWidth - 2 * 26;
    const int labelH = m_titleLbl->heightForWidth(labelW) > 0 ? m_titleLbl->heightForWidth(labelW) : 60;
    m_titleLbl->setGeometry(26, kHeight / 2 - 20 - labelH / 2, labelW, labelH);
    m_confirmBtn->setGeometry((kWidth - 120) / 2, kHeight - 18 - 30, 120, 30);

    setupTimer();
}

FraudWarningView::~FraudWarningView() = default;

bool FraudWarningView::isCounting() const { return m_timer && m_timer->isRunning(); }

namespace {
/// Runs `run` once `page` is on screen: at once when it is, else at its next show (a page that
/// is still fading in shows when its fade ends). Dropped with the page.
class WhenShown : public QObject
{
public:
    WhenShown(QWidget *page, std::function<void()> run) : QObject(page), m_run(std::move(run)) { page->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == parent() && e->type() == QEvent::Show) {
            auto run = std::move(m_run);
            deleteLater();
            parent()->removeEventFilter(this);
            if (run)
                run();
        }
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> m_run;
};
}  // namespace

FraudWarningView *FraudWarningView::showOver(QWidget *page, QWidget *keepInView)
{
    TRV_ASSERT_MAIN_THREAD();
    auto *view = new FraudWarningView;
    auto *window = new KQWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    if (keepInView)
        window->setKeepsInView({keepInView});
    // Placed over the page as the user sees it: a presented page still fading in is hidden
    // behind its fading picture (the page under it is what the window holds), so the notice
    // waits for the page to show.
    QPointer<KQWindow> w(window);
    QPointer<QWidget> p(page);
    const auto run = [w, p] {
        if (w)
            w->runChildMask(p ? p->window() : nullptr);
    };
    if (page && !page->isVisible() && TRVPresentation::presentingViewController(page)) {
        QObject::connect(page, &QObject::destroyed, window, &QObject::deleteLater);
        new WhenShown(page, run);
    } else {
        run();
    }
    return view;
}

void FraudWarningView::setupTimer()
{
    // The first tick comes at once: the notice opens showing 5 with the button disabled.
    m_timer = new TRVCountdown(this);
    m_timer->start(kTickMs, kStartCount, TRVCountdown::FirstTick::AtOnce, [this](int) { tick(); });
}

void FraudWarningView::tick()
{
    --m_count;
    const QString title = TRVLocalized(QString::fromLatin1(kButtonKey));
    m_confirmBtn->setTitle(title + QLatin1Char('(') + QString::number(m_count) + QLatin1Char(')'));
    if (m_count != 0)
        return;
    m_confirmBtn->setTitle(title);
    m_confirmBtn->setEnabled(true);
}

void FraudWarningView::confirmHandler() { closeWindow(); }

void FraudWarningView::closeWindow()
{
    if (auto *w = qobject_cast<KQWindow *>(window()))
        w->stopChildMask();
}
