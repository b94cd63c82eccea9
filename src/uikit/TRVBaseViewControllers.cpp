/*
 * Lays out the two code-built controllers. TRVBaseViewController splits its view into a tab bar
 * column and a content area with constraints, and styles the tab bar on every show. It can also
 * close whichever window holds it. TRVNewBaseViewController covers itself with a dimming view and
 * only records the texts, actions, content view and handler it is given.
 */
#include "uikit/TRVBaseViewControllers.h"

#include "uikit/ConstraintMaker.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVSuperView.h"

#include <QApplication>
#include <QtDebug>

// ---- TRVBaseViewController ------------------------------------------------------------------

TRVBaseViewController::TRVBaseViewController(QWidget *parent) : QWidget(parent)
{
    // The starting size only: the constraints below keep both areas sized to whatever size the
    // view gets later.
    resize(800, 560);
    m_tabbarView = new QWidget(this);
    m_tabbarView->setObjectName(QStringLiteral("tabbarView"));
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    // A plain pointer is copied out of the QPointer so the lambda below can capture it by value.
    QWidget *tabbar = m_tabbarView;
    snp(tabbar).makeConstraints([](ConstraintMaker &make) {
        make.left().top().bottom().equalToSuperview();
        make.width().equalTo(kTabbarWidth);
    });
    // The content area starts at the tab bar's right edge, so with the 72-point bar on an 800-wide
    // view it is 728 wide.
    snp(m_contentView).makeConstraints([tabbar](ConstraintMaker &make) {
        make.left().equalTo(tabbar, LayoutAttribute::Right);
        make.top().right().bottom().equalToSuperview();
    });
}

TRVBaseViewController::~TRVBaseViewController() { qInfo().noquote() << QStringLiteral("dealloc"); }

void TRVBaseViewController::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    viewDidAppear();
}

void TRVBaseViewController::viewDidAppear()
{
    // m_tabbarView is a QPointer, so it is null once the tab bar widget has been deleted.
    if (!m_tabbarView)
        return;
    TRVLayer::setWantsLayer(m_tabbarView, true);
    TRVLayer::setBackgroundColor(m_tabbarView, Qt::white);
}

void TRVBaseViewController::windowClose(QObject *)
{
    qInfo().noquote() << QStringLiteral("windowClose");
    // window() is only used while this view is visible. A hidden controller falls back to the
    // first visible entry of QApplication::topLevelWidgets(). If no visible widget exists, nothing
    // is closed.
    QWidget *target = isVisible() ? window() : nullptr;
    if (!target) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible()) {
                target = w;
                break;
            }
        }
    }
    if (target)
        target->close();
}

void TRVBaseViewController::windowMinimize(QObject *) { qInfo().noquote() << QStringLiteral("windowMinimize"); }

// ---- TRVNewBaseViewController ---------------------------------------------------------------

TRVNewBaseViewController::TRVNewBaseViewController(QWidget *parent) : QWidget(parent)
{
    m_seperatView = new TRVSuperView(this);
    m_seperatView->setObjectName(QStringLiteral("seperatView"));
    TRVLayer::setWantsLayer(m_seperatView, true);
    QColor dim;
    // Black at half alpha is built with setRgbF because QColor's default constructor gives an
    // invalid colour.
    dim.setRgbF(0, 0, 0, 0.5);
    TRVLayer::setBackgroundColor(m_seperatView, dim);
    // Pinned to all four edges, so the dimming layer follows every resize of the controller's
    // view.
    snp(m_seperatView).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
    m_seperatView->show();
}

TRVNewBaseViewController *TRVNewBaseViewController::alertControllerWithTitle(const QString &title, const QString &message)
{
    // The controller is created without a parent, so no Qt parent deletes it.
    auto *c = new TRVNewBaseViewController;
    c->trvtitle = title;
    c->trvmessage = message;
    return c;
}

// Actions are appended in call order and duplicates are kept.
void TRVNewBaseViewController::addAction(Action action) { m_actions.append(std::move(action)); }

void TRVNewBaseViewController::addActionView(QWidget *view)
{
    // The content view is held in a QPointer, so it reads as null again once that widget is
    // deleted.
    if (view)
        m_contentSubview = view;
}
