#include "uikit/TRVPresentAnimator.h"

#include "uikit/TRVAnimator.h"
#include "uikit/TRVLayer.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>
#include <QVariant>

#include <functional>

namespace {
const char kPresentationName[] = "trv_presentation";

/// Kept on the presented view: its presenter and animator, and the size following.
class PresentationRecord : public QObject
{
public:
    PresentationRecord(QWidget *presented, QWidget *presenter, std::shared_ptr<TRVPresentationAnimator> animator)
        : QObject(presented), presenter(presenter), animator(std::move(animator)), m_presented(presented)
    {
        setObjectName(QLatin1String(kPresentationName));
        presenter->installEventFilter(this);
    }
    ~PresentationRecord() override
    {
        if (presenter)
            presenter->removeEventFilter(this);
    }

    QPointer<QWidget> presenter;
    std::shared_ptr<TRVPresentationAnimator> animator;
    bool dismissing = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == presenter && e->type() == QEvent::Resize && m_presented && m_presented->parentWidget() == presenter)
            m_presented->setGeometry(presenter->rect());
        return false;
    }

private:
    QWidget *m_presented;
};

PresentationRecord *recordOf(const QWidget *w)
{
    return w ? w->findChild<PresentationRecord *>(QLatin1String(kPresentationName), Qt::FindDirectChildrenOnly)
             : nullptr;
}

/// The part of a presented view that shows anything: the whole view when it paints a
/// background of its own (or carries an effect), else its visible children with their effects'
/// margins (a shadow). A clear view over the whole presenter shows only its panel.
QRect paintedRect(const QWidget *view)
{
    const QColor bg = TRVLayer::backgroundColor(view);
    if ((TRVLayer::wantsLayer(view) && bg.isValid() && bg.alpha() > 0) || view->autoFillBackground() ||
        view->testAttribute(Qt::WA_StyledBackground) || view->graphicsEffect())
        return view->rect();
    QRect r;
    for (const QObject *o : view->children()) {
        const auto *c = qobject_cast<const QWidget *>(o);
        if (!c || c->isWindow() || c->isHidden())
            continue;
        QRectF cr(c->rect());
        if (const QGraphicsEffect *e = c->graphicsEffect())
            cr = e->boundingRectFor(cr);
        r |= cr.toAlignedRect().translated(c->pos());
    }
    return r.intersected(view->rect());
}

/// The fading picture of a presented view. Qt cannot nest graphics effects reliably (a view
/// whose descendants carry shadows does not render under an opacity effect), so a fade shows a
/// snapshot of the view at the fade's opacity, over the presenter, with the view itself hidden;
/// the view shows again when a fade-in ends. The snapshot takes the clicks meant for the view.
/// The view is grabbed once per fade, and only its painted part: each frame repaints that part.
class FadeOverlay : public QWidget
{
public:
    FadeOverlay(QWidget *view, QWidget *presenter) : QWidget(presenter), m_view(view)
    {
        setObjectName(QStringLiteral("trv_fade"));
        setGeometry(view->geometry());
        m_painted = paintedRect(view);
        if (!m_painted.isEmpty())
            m_snapshot = view->grab(m_painted);
        show();
        raise();
    }
    void setOpacity(double o)
    {
        m_opacity = o;
        if (!m_painted.isEmpty())
            update(m_painted);
    }
    TRVAnimator animator;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_snapshot.isNull())
            return;
        QPainter p(this);
        p.setOpacity(m_opacity);
        p.drawPixmap(m_painted, m_snapshot);
    }

private:
    QPointer<QWidget> m_view;
    QRect m_painted;
    QPixmap m_snapshot;
    double m_opacity = 0.0;
};

const char kOpacityProperty[] = "trv_presentedOpacity";

void setPresentedOpacity(QWidget *view, FadeOverlay *overlay, double o)
{
    if (view)
        view->setProperty(kOpacityProperty, o);
    if (overlay)
        overlay->setOpacity(o);
}

void runFade(QWidget *view, QWidget *presenter, double from, double to, std::function<void()> done)
{
    // A fade that replaces a running one starts from where that one was.
    for (auto *old : presenter->findChildren<FadeOverlay *>(QStringLiteral("trv_fade"), Qt::FindDirectChildrenOnly))
        if (old->property("trv_view").value<QObject *>() == view) {
            old->animator.stop();
            old->hide();
            old->deleteLater();
        }
    view->show();
    auto *overlay = new FadeOverlay(view, presenter);
    overlay->setProperty("trv_view", QVariant::fromValue<QObject *>(view));
    view->hide();
    setPresentedOpacity(view, overlay, from);
    QPointer<QWidget> v(view);
    QPointer<FadeOverlay> o(overlay);
    overlay->animator.start(
        TRVPresentAnimator::kDurationMs,
        [v, o, from, to](double t) { setPresentedOpacity(v, o, from + (to - from) * t); },
        [o, done = std::move(done)] {
            if (o)
                o->deleteLater();
            if (done)
                done();
        },
        overlay);
}
}  // namespace

double TRVPresentAnimator::presentedOpacity(const QWidget *view)
{
    const QVariant v = view ? view->property(kOpacityProperty) : QVariant();
    return v.isValid() ? v.toDouble() : 1.0;
}

void TRVPresentAnimator::animatePresentationOfViewController(QWidget *presented, QWidget *presenter)
{
    if (!presented || !presenter)
        return;
    // 1. Layer-backed; 2. over the presenter's whole view; 3. a clear layer background, unless
    // the view gave itself one: a page pushed over another (sign-up, reset, entrance check)
    // paints its whole background and hides the page under it.
    const bool ownBackground = TRVLayer::wantsLayer(presented) && TRVLayer::backgroundColor(presented).isValid();
    TRVLayer::setWantsLayer(presented, true);
    presented->setParent(presenter);
    presented->setGeometry(presenter->rect());
    if (!ownBackground)
        TRVLayer::setBackgroundColor(presented, QColor(255, 255, 255, 0));
    presented->raise();
    // 4. Fade in from alpha 0.
    QPointer<QWidget> view(presented);
    runFade(presented, presenter, 0.0, 1.0, [view] {
        if (view) {
            view->show();
            view->raise();
        }
    });
}

void TRVPresentAnimator::animateDismissalOfViewController(QWidget *presented, QWidget *)
{
    QWidget *presenter = presented ? presented->parentWidget() : nullptr;
    if (!presented || !presenter)
        return;
    QPointer<QWidget> view(presented);
    runFade(presented, presenter, presentedOpacity(presented), 0.0, [view] {
        if (!view)
            return;
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    });
}

void TRVPresentation::presentViewController(QWidget *presenter, QWidget *presented,
                                            std::shared_ptr<TRVPresentationAnimator> animator)
{
    if (!presenter || !presented || !animator || recordOf(presented))
        return;
    if (auto *loading = dynamic_cast<TRVViewLoading *>(presented))
        loading->loadViewIfNeeded();
    auto *record = new PresentationRecord(presented, presenter, animator);
    Q_UNUSED(record);
    animator->animatePresentationOfViewController(presented, presenter);
}

void TRVPresentation::dismissViewController(QWidget *presenter, QWidget *presented)
{
    PresentationRecord *record = recordOf(presented);
    if (!record || record->dismissing || record->presenter != presenter)
        return;
    record->dismissing = true;
    record->animator->animateDismissalOfViewController(presented, presenter);
}

void TRVPresentation::dismissController(QWidget *controller)
{
    dismissViewController(presentingViewController(controller), controller);
}

QWidget *TRVPresentation::presentingViewController(const QWidget *controller)
{
    const PresentationRecord *record = recordOf(controller);
    return record ? record->presenter.data() : nullptr;
}
