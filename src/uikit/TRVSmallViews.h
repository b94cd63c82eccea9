#pragma once
// The small views several screens share: the red error banner, rounded card views, the grey
// separator, a rounded tag view, an attributed text built from HTML, a view reporting the mouse
// through handlers, a view taking the first click, and the tab bar that switches pages in a
// target view. (The borderless label and its factory are in TRVLabel.h.)
//
// Views an interface file would make build their look in the constructor (their awakeFromNib).

#include "uikit/TRVSuperView.h"

#include <QPointer>
#include <QScrollArea>
#include <QTextDocument>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class TRVAnswerButton;
class TRVImageView;
class TRVParentViewController;

/// The red error banner: an icon and a white text, centred.
class TRVErrorView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVErrorView(QWidget *parent = nullptr);
    QLabel *errorLabel() const { return m_errorLabel; }
    TRVImageView *iconView() const { return m_icon; }
    /// The text, the empty text when missing.
    void setErrorDetail(const QString &detail);
    /// setErrorDetail, then shows the banner (hiding it is the caller's business).
    void showWithDetail(const QString &detail);

private:
    void _setSubviews();
    QLabel *m_errorLabel = nullptr;
    TRVImageView *m_icon = nullptr;
};

/// A card with corner radius 8, clipped; swallows input as a TRVSuperView.
class TRVBaseCornerView : public TRVSuperView
{
    Q_OBJECT
public:
    explicit TRVBaseCornerView(QWidget *parent = nullptr);

protected:
    void _addCorner();
};

/// The account card: light grey-blue, radius 8, a 1-point grey border and a soft shadow that
/// falls below and to the right.
class TRVAccountView : public TRVBaseCornerView
{
    Q_OBJECT
public:
    explicit TRVAccountView(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    void addCorner();
};

/// A scroll view with the rounded panel look.
class TRVScrollView : public QScrollArea
{
    Q_OBJECT
public:
    explicit TRVScrollView(QWidget *parent = nullptr);
};

/// The grey separator (0xD4D4D4).
class TRVSeperateView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVSeperateView(QWidget *parent = nullptr);
};

/// The rounded tag background (0xEAEAEA, radius 20).
class TRVLabelView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVLabelView(QWidget *parent = nullptr);
};

/// An attributed text built from an HTML fragment: the system font of the given size, all of it in
/// 0x999999. Nothing referenced by the HTML is fetched.
class TRVHyperlinkModel
{
public:
    TRVHyperlinkModel(const QString &html, double fontSize);
    /// The attributed string (owned by the model).
    QTextDocument *getHyperLinkString() const { return m_attributedStr.get(); }
    /// The HTML span the text was read from.
    static QString spanFor(const QString &html, const QFont &font);

private:
    std::unique_ptr<QTextDocument> m_attributedStr;
};

/// Reports mouse entry, exit and moves (over its bounds when it was made, while its window is
/// active): first `mouseEvent` with the operation's name, then `event` with the event.
class TRVCommontView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVCommontView(const QRect &frame, QWidget *parent = nullptr);

    bool isShow = false;
    std::function<void(const QString &name)> mouseEvent;
    std::function<void(QEvent *event)> event_;
    void setEvent(std::function<void(QEvent *)> handler) { event_ = std::move(handler); }
    QRect trackingRect() const { return m_trackingRect; }

protected:
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void addTrackingArea();
    void report(const QString &name, QEvent *e);
    QRect m_trackingRect;
};

/// A view whose first click in an inactive window reaches it (and does not only activate it).
class CTView : public QWidget
{
    Q_OBJECT
public:
    explicit CTView(QWidget *parent = nullptr);
    bool acceptsFirstMouse() const { return true; }
};

/// Asked before a tab click switches pages; YES lets it switch.
class TRVTabbarDidSelectDelegate
{
public:
    virtual ~TRVTabbarDidSelectDelegate() = default;
    virtual bool onTabbarClick(TRVAnswerButton *button, quint64 index) = 0;
};

/// The main window's tab bar: one button per page; a click asks the delegate and shows that
/// page in the target view. Set up in this order: target view, delegate, buttons, then pages
/// with the initial one. The delegate is any QObject that implements
/// TRVTabbarDidSelectDelegate; without one, clicks never switch.
///
/// The tabs work before their pages exist: once a tab is current (setCurrentControllerAtIndex),
/// clicks ask the delegate and move the selection as they would with pages; the pages given
/// later start at the tab current then. A page can stand in for one built later
/// (replaceViewControllerAtIndex).
class TRVTabbarView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVTabbarView(QWidget *parent = nullptr);
    ~TRVTabbarView() override;

    void setTargetView(QWidget *view) { m_targetView = view; }
    QWidget *targetView() const { return m_targetView; }
    void setDelegate(QObject *delegate) { m_delegate = delegate; }
    QObject *delegate() const { return m_delegate; }

    void setTabbarButtons(const QList<TRVAnswerButton *> &buttons);
    const QList<TRVAnswerButton *> &buttons() const { return m_buttons; }
    /// The parent of the pages, made on first use inside the target view and sized with it.
    TRVParentViewController *contentViewController();
    void setViewControllers(const QList<QWidget *> &controllers, QWidget *initial);
    QList<QWidget *> controllers() const;
    /// Shows the page at `index` without asking: the shown tab's button is reset to normal, then
    /// the button at `index` is selected.
    void setCurrentControllerAtIndex(int index);
    QWidget *currentViewController() const { return m_currentVc; }

    /// The current tab's index (-1 while none is current), with or without pages.
    int currentIndex() const { return m_currentIndex; }
    /// Puts `page` in place of the page at `index` (the one shown when that tab is current); the
    /// page taken out is hidden and handed back to the caller.
    QWidget *replaceViewControllerAtIndex(int index, QWidget *page);

    /// A tab button's click.
    void selectOnButton(TRVAnswerButton *button);

private:
    bool _didSelect(TRVAnswerButton *button, int index);
    void _tabbarDidSelectAtIndex(int index);
    void showPage(QWidget *page);

    QPointer<QWidget> m_targetView;
    QPointer<QObject> m_delegate;
    QPointer<TRVParentViewController> m_contentViewController;
    QList<QPointer<QWidget>> m_controllers;
    QList<TRVAnswerButton *> m_buttons;
    QPointer<QWidget> m_currentVc;
    int m_currentIndex = -1;
};
