#include "uikit/KQWindow.h"

#include "platform/Scheduler.h"
#include "uikit/ConstraintMaker.h"
#include "uikit/KQButton.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVMainWindow.h"
#include "uikit/TRVSuperView.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <cstdlib>
#include <optional>

namespace {
// The window's content view: a white panel with rounded corners (the window's edge overlay draws
// the border and the shadow above the dialog view, which may paint a white ground of its own).
class KQWindowPanel : public QWidget
{
public:
    explicit KQWindowPanel(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r = QRectF(rect());
        QPainterPath path;
        path.addRoundedRect(r, KQWindow::kCornerRadius, KQWindow::kCornerRadius);
        p.fillPath(path, Qt::white);
    }
};
}  // namespace

namespace {
// Orders the window front without making it key. The offscreen platform has no stacking order
// (and says so on every call), so there is nothing to do there.
void orderFront(QWidget *w)
{
    static const bool stacking = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (stacking)
        w->raise();
}
}  // namespace

KQWindow::KQWindow(QWidget *contentView) : QWidget(nullptr), m_alertContentView(contentView)
{
    applyFlags(false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    const QSize size = contentView ? (contentView->size().isEmpty() ? contentView->sizeHint() : contentView->size())
                                   : QSize();
    resize(size.expandedTo(QSize(0, 0)));
    setupUI();
}

KQWindow::~KQWindow()
{
    // A window deleted while its modal run is under way ends that run; runModal() sees it gone.
    if (m_loop)
        m_loop->quit();
    removeMask();
    detach();
}

void KQWindow::setupUI()
{
    m_panel = new KQWindowPanel(this);
    snp(m_panel).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
    if (m_alertContentView) {
        m_alertContentView->setParent(m_panel);
        m_alertContentView->show();
        snp(m_alertContentView).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
    }
    m_edge = TRVDialog::installWindowEdge(this, kCornerRadius);
}

TRVSuperView *KQWindow::maskView() const { return m_maskView; }

void KQWindow::applyFlags(bool child)
{
    Qt::WindowFlags f = (child ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
    if (m_aboveFloating)
        f |= Qt::WindowStaysOnTopHint;
    if (windowFlags() != f)
        setWindowFlags(f);
}

bool KQWindow::raiseIfVisible()
{
    if (!isVisible())
        return false;
    orderFront(this);
    return true;
}

void KQWindow::centreOnScreen()
{
    QScreen *screen = nullptr;
    if (m_parent && m_parent->screen())
        screen = m_parent->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

namespace {
/// The parent's widgets a user acts on: a dialog over them covers each wholly or not at all.
bool isControl(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) || w->inherits("CTBaseButton");
}

/// A view that paints its whole bounds opaque: nothing under it shows.
bool paintsOpaque(const QWidget *w)
{
    if (TRVLayer::wantsLayer(w) && TRVLayer::backgroundColor(w).isValid() && TRVLayer::backgroundColor(w).alpha() == 255
        && TRVLayer::cornerRadius(w) <= 0 && TRVLayer::opacity(w) >= 1.0)
        return true;
    return w->autoFillBackground() && w->palette().color(w->backgroundRole()).alpha() == 255;
}

/// True when `c` lies wholly under an opaque view stacked above it in `top`'s window (a page
/// presented over the page it belongs to): the user does not see it, so no dialog needs to keep
/// clear of it.
bool isCoveredFromAbove(const QWidget *c, const QWidget *top, const QWidget *ignore)
{
    for (const QWidget *w = c; w && w != top; w = w->parentWidget()) {
        const QWidget *p = w->parentWidget();
        if (!p)
            break;
        const QRect mine(c->mapTo(p, QPoint(0, 0)), c->size());
        const QObjectList &siblings = p->children();
        for (int i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i > 0 && i < siblings.size(); ++i) {
            const auto *s = qobject_cast<const QWidget *>(siblings.at(i));
            if (s && s != ignore && !s->isWindow() && s->isVisible() && s->geometry().contains(mine) && paintsOpaque(s))
                return true;
        }
    }
    return false;
}
}  // namespace

void KQWindow::setKeepsInView(const QList<QWidget *> &controls)
{
    m_keepInView.clear();
    for (QWidget *c : controls)
        if (c)
            m_keepInView << QPointer<QWidget>(c);
}

void KQWindow::keepClearOfParentControls()
{
    if (!m_parent || (m_mode != Mode::Child && m_mode != Mode::ChildMask))
        return;
    QScreen *screen = m_parent->screen() ? m_parent->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    struct Control
    {
        QRect r;
        bool inView;  // never met, not even covered wholly
    };
    QList<Control> controls;
    for (const QPointer<QWidget> &c : m_keepInView)
        if (c && c->window() == m_parent && !c->size().isEmpty())
            controls << Control{QRect(c->mapToGlobal(QPoint(0, 0)), c->size()), true};
    for (QWidget *c : m_parent->findChildren<QWidget *>()) {
        if (c->isVisible() && isControl(c) && c->window() == m_parent && !c->size().isEmpty()
            && !isCoveredFromAbove(c, m_parent, m_maskView))
            controls << Control{QRect(c->mapToGlobal(QPoint(0, 0)), c->size()), false};
    }
    // Where the window may stand at `top`: on the screen, over each control wholly or not at all,
    // and clear of those kept in view.
    const auto fits = [&](int top) {
        const QRect mine(x(), top, width(), height());
        if (!area.isNull() && (mine.top() < area.top() || mine.bottom() > area.bottom()))
            return false;
        for (const Control &c : controls) {
            const QRect cut = mine & c.r;
            if (cut.isEmpty())
                continue;
            if (c.inView)
                return false;
            if (cut == c.r)
                continue;  // over all of it
            if (c.r.width() > mine.width() || c.r.height() > mine.height())
                continue;  // larger than the window: the ground it stands on, never cut in half
            return false;
        }
        return true;
    };
    const int centred = y();
    if (fits(centred))
        return;
    // Up so that the window ends just above a control, or down so that it starts just below
    // one: the nearest place that fits (up when both are as near).
    std::optional<int> best;
    for (const Control &c : controls)
        for (const int top : {c.r.top() - height(), c.r.bottom() + 1})
            if (fits(top) && (!best || std::abs(top - centred) < std::abs(*best - centred)
                              || (std::abs(top - centred) == std::abs(*best - centred) && top < *best)))
                best = top;
    if (best)
        move(x(), *best);
}

void KQWindow::showAndCentre()
{
    centreOnScreen();
    keepClearOfParentControls();
    show();
    orderFront(this);
    if (m_parent)
        m_parentPos = m_parent->pos();
}

void KQWindow::attachTo(QWidget *parent)
{
    detach();
    if (!parent)
        return;
    m_parent = parent->window();
    create();
    if (QWindow *mine = windowHandle()) {
        m_parent->winId();
        mine->setTransientParent(m_parent->windowHandle());
    }
    m_parent->installEventFilter(this);
}

void KQWindow::detach()
{
    if (m_parent)
        m_parent->removeEventFilter(this);
    if (QWindow *mine = windowHandle())
        mine->setTransientParent(nullptr);
    m_parent = nullptr;
}

void KQWindow::removeMask()
{
    if (m_maskView) {
        m_maskView->hide();
        m_maskView->deleteLater();
        m_maskView->setParent(nullptr);
    }
}

void KQWindow::runNormal()
{
    TRV_ASSERT_MAIN_THREAD();
    if (raiseIfVisible())
        return;
    m_mode = Mode::Normal;
    m_aboveFloating = true;
    detach();
    applyFlags(false);
    showAndCentre();
}

void KQWindow::stopNormal()
{
    TRV_ASSERT_MAIN_THREAD();
    close();
}

void KQWindow::runChild()
{
    TRV_ASSERT_MAIN_THREAD();
    runChild(TRVMainWindow::mainWindow());
}

void KQWindow::runChild(QWidget *parent)
{
    TRV_ASSERT_MAIN_THREAD();
    if (raiseIfVisible())
        return;
    m_mode = Mode::Child;
    applyFlags(parent != nullptr);
    attachTo(parent);
    showAndCentre();
}

void KQWindow::runChildMask()
{
    TRV_ASSERT_MAIN_THREAD();
    runChildMask(TRVMainWindow::mainWindow());
}

void KQWindow::runChildMask(QWidget *parent)
{
    TRV_ASSERT_MAIN_THREAD();
    if (raiseIfVisible())
        return;
    m_mode = Mode::ChildMask;
    QWidget *content = parent ? TRVMainWindow::contentView(parent->window()) : nullptr;
    if (content) {
        // The mask keeps the frame the content had when the dialog opened.
        auto *mask = new TRVSuperView(content->rect(), content);
        mask->setObjectName(QStringLiteral("KQWindowMask"));
        mask->setAttribute(Qt::WA_NoSystemBackground, true);
        mask->raise();
        mask->show();
        m_maskView = mask;
    }
    applyFlags(parent != nullptr);
    attachTo(parent);
    showAndCentre();
}

void KQWindow::stopChildMask()
{
    TRV_ASSERT_MAIN_THREAD();
    removeMask();
    close();
}

void KQWindow::runModal()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_loop) {
        orderFront(this);
        return;
    }
    m_mode = Mode::Modal;
    detach();
    applyFlags(false);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_loop = &loop;
    QPointer<KQWindow> self(this);
    showAndCentre();
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!self)
        return;
    m_loop = nullptr;
    setWindowModality(Qt::NonModal);
}

void KQWindow::stopModal()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_loop)
        m_loop->quit();
    close();
}

void KQWindow::setShowsCloseButton(bool shows)
{
    TRV_ASSERT_MAIN_THREAD();
    if (!m_closeButton && !shows)
        return;
    if (!m_closeButton) {
        auto *button = new KQButton(m_panel);
        button->setObjectName(QStringLiteral("windowCloseButton"));
        button->setTitle(QString());
        button->setImage(TRVImages::imageNamed(QStringLiteral("window_close")));
        button->setImagePosition(KQButton::ImageOnly);
        button->setBorderWidth(0);
        button->setButtonColor(Qt::transparent);
        button->setActiveButtonColor(Qt::transparent);
        button->setBorderColor(Qt::transparent);
        button->setActiveBorderColor(Qt::transparent);
        button->setTarget(this, [this](KQButton *) { close(); });
        snp(button).makeConstraints([](ConstraintMaker &make) {
            make.top().equalToSuperview().offset(16);
            make.right().equalToSuperview().offset(-16);
            make.width().height().equalTo(13);
        });
        m_closeButton = button;
    }
    m_closeButton->setVisible(shows);
    m_closeButton->raise();
}

void KQWindow::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    if (e->spontaneous())
        return;
    // However the window went away, undo what its showing set up.
    removeMask();
    if (m_loop)
        m_loop->quit();
    detach();
    m_mode = Mode::None;
}

void KQWindow::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = e->globalPos() - frameGeometry().topLeft();
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void KQWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPos() - m_dragOffset);
        e->accept();
        return;
    }
    QWidget::mouseMoveEvent(e);
}

void KQWindow::mouseReleaseEvent(QMouseEvent *e)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(e);
}

bool KQWindow::eventFilter(QObject *watched, QEvent *e)
{
    // A child window moves with its parent.
    if (watched == m_parent && e->type() == QEvent::Move && isVisible()) {
        const QPoint now = m_parent->pos();
        move(pos() + (now - m_parentPos));
        m_parentPos = now;
    }
    return QWidget::eventFilter(watched, e);
}
