#include "uikit/TRVBaseWindowController.h"

#include "platform/Scheduler.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVSuperView.h"
#include "uikit/TRVViewHelpers.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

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
    m_retainPointer = weak_from_this().lock();  // empty for a controller not made by create()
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
    if (auto keep = std::move(m_retainPointer))
        Scheduler::instance().async([keep] {});
}

bool TRVBaseWindowController::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_window) {
        if (e->type() == QEvent::Close) {
            m_closing = true;  // the Hide that follows confirms the close was accepted
        } else if (e->type() == QEvent::Show) {
            m_closing = false;
            if (!m_retainPointer)
                m_retainPointer = weak_from_this().lock();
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
