#pragma once
// The alert panel shared by the presented alert and the window alert, built in code in place of
// an interface file. Sizes (points):
//
//   panel (alertView)   400 wide, `alertHeight` 220 high, centred in its root view
//   title area          the panel's top 64; title label 33 from the left, 31 from the top
//   close button        13 x 13, 16 from the top and the right of the panel ("window_close")
//   buttons area        the panel's bottom `buttonsViewHeight` 66
//   content area        between title and buttons areas (90 high at the start)
//   separator           1 high, at the top of the buttons area
//
// `alertHeight` and `buttonsViewHeight` are installed layout constraints whose constants the
// alerts change (collapse, growth).

#include "uikit/ConstraintLayout.h"

#include <QPointer>

class QAbstractButton;
class QLabel;
class QWidget;

struct TRVAlertPanel
{
    static constexpr double kPanelWidth = 400;
    static constexpr double kPanelHeight = 220;
    static constexpr double kTitleHeight = 64;
    static constexpr double kButtonsHeight = 66;
    static constexpr double kCloseSize = 13;
    static constexpr double kCloseInset = 16;

    QPointer<QWidget> alertView;
    QPointer<QWidget> titleView;
    QPointer<QLabel> titleLabel;
    QPointer<QWidget> buttonsView;
    QPointer<QWidget> contenView;
    QPointer<QWidget> seperatView;
    QPointer<QAbstractButton> closeButton;
    LayoutConstraintPtr alertHeight;
    LayoutConstraintPtr buttonsViewHeight;

    /// Builds the panel and its areas inside `root`.
    static TRVAlertPanel build(QWidget *root);
    /// Solves the root's and the panel's constraints now (sizes are then current).
    void layoutNow() const;
};
