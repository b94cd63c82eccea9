#include "uikit/CTToast.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "uikit/ConstraintMaker.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVMainWindow.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <cmath>
#include <utility>

namespace {
QFont toastFont(int pointSize)
{
    QFont f = QGuiApplication::font();
    f.setPointSize(pointSize);
    return f;
}

void setOpacity(QWidget *w, double opacity)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(w);
        w->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}
}  // namespace

QRectF CTToastTextCell::drawingRectForBounds(const QRectF &bounds, double textHeight)
{
    const double d = bounds.height() - textHeight;
    if (d <= 0)
        return bounds;
    return QRectF(bounds.x(), bounds.y() + d / 2, bounds.width(), textHeight);
}

CTToastLabel::CTToastLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);  // toasts show service and page texts as they stand
    setText(text);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setFont(toastFont(14));
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    m_radius = text.contains(QLatin1Char('\n')) ? 10.0 : 8.0;
}

QColor CTToastLabel::backgroundColor() const { return TRVColor::colorWithHex(0x0C131C, double(0.6f)); }

void CTToastLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(path, backgroundColor());
    p.setFont(font());
    p.setPen(Qt::white);
    const QRectF inner = QRectF(rect()).adjusted(10, 0, -10, 0);
    const QRectF textBox = QFontMetricsF(font()).boundingRect(inner, Qt::TextWordWrap | Qt::AlignHCenter, text());
    p.drawText(CTToastTextCell::drawingRectForBounds(inner, textBox.height()), Qt::TextWordWrap | Qt::AlignHCenter,
               text());
}

void CTToast::toast(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    // Over the window in front: the meeting window while it covers the main window.
    QWidget *main = TRVMainWindow::frontMainWindow();
    const QRect frame = main ? main->frameGeometry() : QRect();
    const int W = frame.width();
    const int H = frame.height();
    TRVLogs::logLevelInfo(QStringLiteral("parentWidth:") + QString::number(W) + QStringLiteral(",parentHeight:")
                              + QString::number(H),
                          kLogTag);
    if (W == 0 || H == 0) {
        TRVLogs::logLevelError(QStringLiteral("toast parentWidth or parentHeight is 0"), kLogTag);
        return;
    }
    QWidget *content = TRVMainWindow::contentView(main);
    auto *t = new CTToast(QRect(0, 0, W, H), text, content);
    t->show();
    t->raise();
    snp(t).makeConstraints([&](ConstraintMaker &make) {
        make.center().equalToSuperview();
        make.width().equalTo(W);
        make.height().equalTo(H);
    });
}

CTToast::CTToast(const QRect &frame, const QString &text, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CTToast"));
    setGeometry(frame);
    // The toast is as large as the window but must never take its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    config(text);
}

void CTToast::config(const QString &text)
{
    const double W = width();
    const double H = height();
    m_contentLabel = new CTToastLabel(text, this);
    // Fitting size for the proposed (W - 40, 50): wrapped at W - 40.
    const QFontMetricsF fm(m_contentLabel->font());
    const QRectF fit = fm.boundingRect(QRectF(0, 0, qMax(1.0, W - 40), 50), Qt::TextWordWrap | Qt::AlignHCenter, text);
    const double w = std::ceil(fit.width());
    const double h = std::ceil(fit.height());
    const QRect box(int(std::lround((W - w - 20) / 2)), int(std::lround((H - h - 20) / 2)), int(w + 20), int(h + 20));
    m_contentLabel->setGeometry(box);
    m_contentLabel->show();
    snp(m_contentLabel).makeConstraints([&](ConstraintMaker &make) {
        make.center().equalToSuperview();
        make.width().equalTo(box.width());
        make.height().equalTo(box.height());
    });
    // The pending call keeps nothing alive by itself: a toast whose window went away is gone.
    Scheduler::instance().after(kVisibleMs, this, [this] { dismiss(); });
}

void CTToast::dismiss()
{
    // The fade is guarded by this toast: neither step runs once it is gone.
    m_fade.start(
        kFadeMs,
        [this](double t) {
            m_opacity = 1.0 - t;
            setOpacity(this, m_opacity);
        },
        [this] {
            hide();
            setParent(nullptr);
            deleteLater();
        },
        this);
}

// ---------------------------------------------------------------------------------------------

namespace {
/// The toast windows shown; a reset closes them all.
struct ShownToastWindows
{
    QList<CTToastWindow *> list;
    ~ShownToastWindows()
    {
        const auto shown = std::exchange(list, {});
        for (CTToastWindow *w : shown)
            delete w;
    }
};

SingletonHolder<ShownToastWindows> &shownToastWindows()
{
    static SingletonHolder<ShownToastWindows> holder;
    return holder;
}
}  // namespace

CTToastWindow::CTToastWindow(const QString &text) : QWidget(nullptr), m_text(text)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    setFont(toastFont(15));
    const QFontMetricsF fm(font());
    const QRectF fit = fm.boundingRect(QRectF(0, 0, kMaxWidth - 40, 10000), Qt::TextWordWrap | Qt::AlignHCenter, text);
    resize(qBound(kMinWidth, int(std::ceil(fit.width())) + 40, kMaxWidth),
           qMax(kMinHeight, int(std::ceil(fit.height())) + 30));
}

CTToastWindow::~CTToastWindow()
{
    // While a reset deletes the windows, the list is already gone: nothing to remove from.
    if (shownToastWindows().exists())
        shownToastWindows().get().list.removeAll(this);
    Scheduler::instance().cancel(m_dismissTask);
}

CTToastWindow *CTToastWindow::show(const QString &text)
{
    TRV_ASSERT_MAIN_THREAD();
    auto *w = new CTToastWindow(text);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        w->move(area.x() + (area.width() - w->width()) / 2, area.y() + (area.height() - w->height()) / 2);
    }
    shownToastWindows().get().list.append(w);
    w->QWidget::show();
    w->m_dismissTask = Scheduler::instance().after(kDismissAfterMs, w, [w] { w->fadeOutAndClose(); });
    return w;
}

QList<CTToastWindow *> CTToastWindow::shownToasts() { return shownToastWindows().get().list; }

void CTToastWindow::fadeOutAndClose()
{
    m_dismissTask = 0;
    m_fade.start(
        kAnimationMs, [this](double t) { setWindowOpacity(1.0 - t); }, [this] { close(); }, this);
}

void CTToastWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, QColor(0, 0, 0, 128));
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(QRectF(rect()).adjusted(20, 0, -20, 0), Qt::TextWordWrap | Qt::AlignCenter, m_text);
}

void toastString(const QString &text) { CTToastWindow::show(text); }
