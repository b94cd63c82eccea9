/*
 * Sets itself up to receive hover, touch and button-less mouse moves, then stops every event type
 * that swallows() lists inside event(); all other events go through QWidget::event as usual.
 */
#include "uikit/TRVSuperView.h"

#include <QEvent>

TRVSuperView::TRVSuperView(QWidget *parent) : QWidget(parent)
{
    // Touch acceptance, hover and mouse tracking make Qt deliver touches, hover events and moves
    // with no button held to this view, so those are stopped here too.
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
}

TRVSuperView::TRVSuperView(const QRect &frame, QWidget *parent) : TRVSuperView(parent)
{
    setGeometry(frame);
}

bool TRVSuperView::swallows(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool TRVSuperView::event(QEvent *e)
{
    // Accepting and returning true ends delivery: Qt passes an input event on to the parent only
    // when it comes back unaccepted.
    if (swallows(e->type())) {
        e->accept();
        return true;
    }
    return QWidget::event(e);
}
