#include "uikit/TRVBaseWindowController.h"

#include "platform/Scheduler.h"
#include "platform/Singletons.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVSuperView.h"
#include "uikit/TRVViewHelpers.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {
/// The controllers that keep themselves alive, oldest first.
struct RetainedControllers
{
    std::vector<std::shared_ptr<TRVBaseWindowController>> list;

    ~RetainedControllers()
    {
        while (!list.empty()) {
            std::shared_ptr<TRVBaseWindowController> last = std::move(list.back());
            list.pop_back();
            last.reset();
        }
    }
};

RetainedControllers &retained()
{
    static SingletonHolder<RetainedControllers> holder;
    return holder.get();
}

std::vector<std::shared_ptr<TRVBaseWindowController>>::iterator findRetained(const TRVBaseWindowController *c)
{
    auto &list = retained().list;
    return std::find_if(list.begin(), list.end(), [c](const auto &p) { return p.get() == c; });
}
}  // namespace

void TRVBaseWindowController::releaseAll()
{
    TRV_ASSERT_MAIN_THREAD();
    // Taken out first: a controller's destructor may close or release others.
    while (!retained().list.empty()) {
        std::shared_ptr<TRVBaseWindowController> last = std::move(retained().list.back());
        retained().list.pop_back();
        last.reset();
    }
}

int TRVBaseWindowController::retainedCount() { return int(retained().list.size()); }

bool TRVBaseWindowController::isRetainingSelf() const { return findRetained(this) != retained().list.end(); }

void TRVBaseWindowController::retainSelf()
{
    if (isRetainingSelf())
        return;
    if (auto self = weak_from_this().lock())  // empty for a controller not made by create()
        retained().list.push_back(std::move(self));
}

void TRVBaseWindowController::releaseSelfLater()
{
    // The task owns nothing: it names this controller as its guard and takes the reference out
    // of the list when it runs.
    Scheduler::instance().async(this, [this] {
        auto it = findRetained(this);
        if (it == retained().list.end() || (m_window && m_window->isVisible()))
            return;  // shown again meanwhile: still open
        std::shared_ptr<TRVBaseWindowController> self = std::move(*it);
        retained().list.erase(it);
        self.reset();
    });
}

TRVBaseWindowController::~TRVBaseWindowController()
{
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window;
    }
}

void TRVBaseWindowController::setWindow(QWidget *window)
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        m_window->deleteLater();
    }
    m_window = window;
    if (m_window)
        windowDidLoad();
}

void TRVBaseWindowController::windowDidLoad() { _addDelegate(); }

void TRVBaseWindowController::_addDelegate()
{
    m_window->installEventFilter(this);
    retainSelf();
}

namespace {
/// Room kept for the window manager's side borders when a window is fitted to a screen.
constexpr int kFrameSideAllowance = 8;
}  // namespace

QSize TRVBaseWindowController::fittedSize(const QSize &content, const QSize &available)
{
    if (content.width() + kFrameSideAllowance <= available.width() && content.height() + kFrameAllowance <= available.height())
        return content;
    return QSize(std::max(1, std::min(content.width(), available.width() - kFrameSideAllowance)),
                 std::max(1, std::min(content.height(), available.height() - kFrameAllowance)));
}

QSize TRVBaseWindowController::fittedToScreen(const QSize &content)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? fittedSize(content, screen->availableSize()) : content;
}

void TRVBaseWindowController::showWindow()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_window)
        m_window->show();
}

void TRVBaseWindowController::close()
{
    TRV_ASSERT_MAIN_THREAD();
    if (m_window)
        m_window->close();
}

void TRVBaseWindowController::windowWillClose(QEvent *closeEvent)
{
    if (m_cancleBlock)
        m_cancleBlock(closeEvent);
    // Let go of ourselves once the close has finished.
    if (isRetainingSelf())
        releaseSelfLater();
}

bool TRVBaseWindowController::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_window) {
        if (e->type() == QEvent::Close) {
            m_closing = true;  // the Hide that follows confirms the close was accepted
        } else if (e->type() == QEvent::Show) {
            m_closing = false;
            retainSelf();
        } else if (e->type() == QEvent::Hide && m_closing) {
            m_closing = false;
            QEvent closeEvent(QEvent::Close);
            windowWillClose(&closeEvent);
        }
    }
    return QObject::eventFilter(watched, e);
}

TRVBasePopController::TRVBasePopController(QWidget *loadedView, QObject *parent) : QObject(parent)
{
    if (loadedView)
        TRVLayer::setWantsLayer(loadedView, true);
    auto *root = new TRVSuperView(loadedView ? loadedView->geometry() : QRect());
    if (loadedView)
        loadedView->setParent(root);
    m_loadedView = loadedView;
    TRVView::setTRVCorner(root);
    m_view = root;
}

TRVBasePopController::~TRVBasePopController()
{
    if (m_view && !m_view->parent())
        delete m_view;
}

void TRVBasePopController::addActionView(QWidget *v)
{
    if (!v || !m_view)
        return;
    v->setParent(m_view);
    // 30 points above the middle: the offset counted upwards is subtracted on Qt's y axis.
    v->move((m_view->width() - v->width()) / 2, (m_view->height() - v->height()) / 2 - 30);
    // An empty root is as large as the view it covers and clear, so its shadow only ever shows
    // around the action view: the shadow goes onto that view. (On the root, every repaint of
    // anything in the sheet blurred a window-sized picture: 40-80 ms of main thread each time.)
    if (!m_loadedView && TRVLayer::hasShadow(m_view) && !v->graphicsEffect()) {
        TRVLayer::setShadow(v, TRVLayer::shadowColor(m_view), TRVLayer::shadowBlurRadius(m_view),
                            TRVLayer::shadowOffset(m_view));
        m_view->setGraphicsEffect(nullptr);
    }
    v->show();
}

TRVCustomWindow::TRVCustomWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    TRVView::setBackgroundColor(this, Qt::white);
}

void TRVCustomWindow::mousePressEvent(QMouseEvent *e)
{
    m_initialLocation = e->pos();
    e->accept();
}

void TRVCustomWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    QPoint origin = pos() + (e->pos() - m_initialLocation);
    // Only the top edge is limited: never above the visible area of the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const int top = screen->availableGeometry().top();
        if (origin.y() < top)
            origin.setY(top);
    }
    move(origin);
    e->accept();
}
