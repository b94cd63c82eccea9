#pragma once
// Presenting one view controller's view over another's, the widget form of
// presentViewController:animator: / dismissViewController: / dismissController:.
//
// A view controller is its view (a QWidget). Presenting adds the presented view over the whole
// presenter view (it follows the presenter's size while shown) and remembers the presenter on
// the presented view, so the presented controller can find it (presentingViewController) and ask
// to be dismissed. The animator does the showing and the removal: TRVPresentAnimator fades in
// over 0.5 s and out over 0.5 s before removing the view. A dismissed view is taken out of the
// presenter and deleted once its fade has ended. The presented view's layer background is made
// clear unless the view set one itself (a page that covers the page under it keeps its own).
//
// A view that builds its content lazily implements TRVViewLoading; presenting loads it first.

#include <QPointer>
#include <QWidget>

#include <memory>

/// A view controller whose view is loaded on first need.
class TRVViewLoading
{
public:
    virtual ~TRVViewLoading() = default;
    virtual void loadViewIfNeeded() = 0;
    virtual bool isViewLoaded() const = 0;
};

/// The presentation animator protocol.
class TRVPresentationAnimator
{
public:
    virtual ~TRVPresentationAnimator() = default;
    virtual void animatePresentationOfViewController(QWidget *presented, QWidget *presenter) = 0;
    virtual void animateDismissalOfViewController(QWidget *presented, QWidget *presenter) = 0;
};

/// Fades the presented view in over the presenter's whole view, and out before removing it.
class TRVPresentAnimator : public TRVPresentationAnimator
{
public:
    static constexpr qint64 kDurationMs = 500;
    static std::shared_ptr<TRVPresentAnimator> create() { return std::make_shared<TRVPresentAnimator>(); }

    void animatePresentationOfViewController(QWidget *presented, QWidget *presenter) override;
    void animateDismissalOfViewController(QWidget *presented, QWidget *presenter) override;

    /// The presented view's alpha: 0 to 1 while fading in, 1 shown, down to 0 while fading out.
    /// (The fade shows a snapshot of the view at that alpha; the view itself is hidden meanwhile,
    /// as Qt cannot nest the view's own shadows inside an opacity effect.)
    static double presentedOpacity(const QWidget *view);
};

class TRVPresentation
{
public:
    /// Presents `presented` over `presenter` with `animator` (the presented view is reparented
    /// into the presenter). Nothing for a null view or animator, or a view already presented.
    static void presentViewController(QWidget *presenter, QWidget *presented,
                                      std::shared_ptr<TRVPresentationAnimator> animator);
    /// Dismisses `presented` when `presenter` presented it (its animator removes it).
    static void dismissViewController(QWidget *presenter, QWidget *presented);
    /// Dismisses `controller` from the view that presented it, if any.
    static void dismissController(QWidget *controller);
    /// The view that presented `controller`, or null.
    static QWidget *presentingViewController(const QWidget *controller);
};
