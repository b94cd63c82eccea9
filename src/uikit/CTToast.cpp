#include "uikit/CTToast.h"

#include "core/StringValidate.h"
#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "platform/TRVLogs.h"
#include "uikit/ConstraintMaker.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVMainWindow.h"

#include <QCursor>
#include <QEvent>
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

/// Removes the oldest of `shown` (oldest first) at once, without its fade, while `bound` or more
/// of them are left: the one about to be shown takes its place.
template <typename T>
void dropOldest(const QList<T *> shown, int bound)
{
    for (int i = 0; i + bound <= shown.size(); ++i) {
        shown[i]->hide();
        delete shown[i];
    }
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
    // At most kMaxShownPerWindow over one window: the new one takes the oldest one's place.
    dropOldest(toastsOver(main), kMaxShownPerWindow);
    auto *t = new CTToast(QRect(0, 0, W, H), text, TRVMainWindow::contentView(main));
    t->placeOver(main);
}

QRect CTToast::freePlace(const QRect &area, const QSize &box, const QList<QRect> &panels, int margin)
{
    const QRect centred(area.x() + (area.width() - box.width()) / 2, area.y() + (area.height() - box.height()) / 2,
                        box.width(), box.height());
    const auto free = [&](const QRect &r) {
        if (!area.contains(r))
            return false;
        for (const QRect &p : panels)
            if (p.adjusted(-margin, -margin, margin, margin).intersects(r))
                return false;
        return true;
    };
    if (free(centred))
        return centred;
    // Beside each panel: the strips of the area left of, right of, above and below it; in each,
    // the place nearest the centre.
    QList<QRect> strips;
    for (const QRect &p : panels) {
        strips << QRect(QPoint(area.left(), area.top()), QPoint(p.left() - 1, area.bottom()))
               << QRect(QPoint(p.right() + 1, area.top()), QPoint(area.right(), area.bottom()))
               << QRect(QPoint(area.left(), area.top()), QPoint(area.right(), p.top() - 1))
               << QRect(QPoint(area.left(), p.bottom() + 1), QPoint(area.right(), area.bottom()));
    }
    QRect best;
    qint64 bestDistance = -1;
    for (const QRect &strip : strips) {
        const QRect inner = strip.intersected(area).adjusted(margin, margin, -margin, -margin);
        if (inner.width() < box.width() || inner.height() < box.height())
            continue;
        const int x = qBound(inner.left(), centred.x(), inner.right() + 1 - box.width());
        const int y = qBound(inner.top(), centred.y(), inner.bottom() + 1 - box.height());
        const QRect place(x, y, box.width(), box.height());
        if (!free(place))
            continue;
        const qint64 dx = place.center().x() - centred.center().x();
        const qint64 dy = place.center().y() - centred.center().y();
        const qint64 distance = dx * dx + dy * dy;
        if (bestDistance < 0 || distance < bestDistance) {
            best = place;
            bestDistance = distance;
        }
    }
    return bestDistance < 0 ? centred : best;
}

namespace {
/// The toasts alive, in the order they were raised.
struct ShownToasts
{
    QList<CTToast *> list;
};

SingletonHolder<ShownToasts> &shownToasts()
{
    static SingletonHolder<ShownToasts> holder;
    return holder;
}
}  // namespace

CTToast::CTToast(const QRect &frame, const QString &text, QWidget *parent) : QWidget(parent)
{
    shownToasts().get().list.append(this);
    setObjectName(QStringLiteral("CTToast"));
    setGeometry(frame);
    // The toast is as large as the window but must never take its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    config(text);
}

QString CTToast::shownText(const QString &text, int maxLength)
{
    const QString shown = StringValidate::boundedText(text, maxLength, StringValidate::kMaxCombiningRun, kMaxTextLines);
    if (shown.size() == text.size())
        return text;
    return shown + QChar(0x2026);
}

void CTToast::config(const QString &outsideText)
{
    const double W = width();
    const double H = height();
    const QString text = shownText(outsideText);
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
    m_dismissTask = Scheduler::instance().after(kVisibleMs, this, [this] {
        m_dismissTask = 0;
        dismiss();
    });
}

CTToast::~CTToast()
{
    // While a reset deletes the toasts' windows, the list is already gone: nothing to remove from.
    if (shownToasts().exists())
        shownToasts().get().list.removeAll(this);
    Scheduler::instance().cancel(m_dismissTask);
}

QList<CTToast *> CTToast::toastsOver(const QWidget *window)
{
    QList<CTToast *> out;
    if (!window || !shownToasts().exists())
        return out;
    const QWidget *content = TRVMainWindow::contentView(const_cast<QWidget *>(window));
    for (CTToast *t : shownToasts().get().list)
        if (t->parentWidget() == content)
            out << t;
    return out;
}

void CTToast::placeOver(QWidget *window)
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = window;
    QWidget *content = TRVMainWindow::contentView(window);
    const QRect frame = window->frameGeometry();
    const int W = frame.width();
    const int H = frame.height();
    snp(this).removeConstraints();
    if (parentWidget() != content) {
        // At most kMaxShownPerWindow over one window: this one takes the oldest one's place.
        dropOldest(toastsOver(window), kMaxShownPerWindow);
        setParent(content);  // hides it: shown again below
    }
    resize(W, H);
    snp(this).makeConstraints([&](ConstraintMaker &make) {
        make.center().equalToSuperview();
        make.width().equalTo(W);
        make.height().equalTo(H);
    });
    // The box: the text wrapped at W - 40, in the part of the window's content that no panel
    // covers (the toast, as large as the frame, lies centred over the content).
    const QString text = m_contentLabel->text();
    const QFontMetricsF fm(m_contentLabel->font());
    const QRectF fit = fm.boundingRect(QRectF(0, 0, qMax(1, W - 40), 50), Qt::TextWordWrap | Qt::AlignHCenter, text);
    const QSize box(int(std::ceil(fit.width())) + 20, int(std::ceil(fit.height())) + 20);
    const QPoint toastInContent((content->width() - W) / 2, (content->height() - H) / 2);
    const QRect area(-toastInContent, content->size());
    const QPoint origin = content->mapToGlobal(toastInContent);
    QList<QRect> panels;
    for (const QRect &r : TRVMainWindow::panelsOver(window))
        panels << r.translated(-origin);
    const QRect place = panels.isEmpty() ? QRect() : freePlace(area, box, panels);
    const double dx = place.isNull() ? 0.0 : place.x() + place.width() / 2.0 - W / 2.0;
    const double dy = place.isNull() ? 0.0 : place.y() + place.height() / 2.0 - H / 2.0;
    snp(m_contentLabel).remakeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalToSuperview().offset(dx);
        make.centerY().equalToSuperview().offset(dy);
        make.width().equalTo(box.width());
        make.height().equalTo(box.height());
    });
    if (!place.isNull())
        m_contentLabel->setGeometry(place);
    show();
    raise();
    window->installEventFilter(this);
}

bool CTToast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Hide && !m_host->isVisible())
        moveOn();
    return false;
}

void CTToast::moveOn()
{
    QWidget *left = m_host;
    QWidget *next = TRVMainWindow::frontMainWindow();
    if (!next || next == left || !next->isVisible() || next->frameGeometry().isEmpty())
        return;  // nowhere else to show it: it goes with its window
    TRVLogs::logLevelInfo(QStringLiteral("toast moved on to the window in front: its window hid"), kLogTag);
    placeOver(next);
}

void CTToast::dismiss()
{
    // The fade is guarded by this toast: neither step runs once it is gone.
    m_fade.start(
        kFadeMs,
        [this](double t) {
            m_opacity = 1.0 - t;
            // On the box, the only thing the toast draws: an effect on the whole toast rendered a
            // window-sized picture at every step.
            setOpacity(m_contentLabel, m_opacity);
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

CTToastWindow::CTToastWindow(const QString &text) : QWidget(nullptr), m_text(CTToast::shownText(text))
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setAttribute(Qt::WA_DeleteOnClose, true);
    setFont(toastFont(15));
    const QFontMetricsF fm(font());
    const QRectF fit = fm.boundingRect(QRectF(0, 0, kMaxWidth - 40, 10000), Qt::TextWordWrap | Qt::AlignHCenter, m_text);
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
    // At most kMaxShown at a time: the new window takes the oldest one's place.
    dropOldest(shownToastWindows().get().list, kMaxShown);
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
