/*
 * Builds the alert panel's widgets inside a root view and pins each area with layout constraints.
 * The panel is centred at a fixed size, with the title area on top, the buttons area at the bottom
 * and the content area between them. A separator lies on the buttons area's top edge, and a close
 * button sits in the top-right corner. The height constraints of the panel and of the buttons area
 * are kept so alerts can change their constants later. layoutNow solves the constraints from the
 * root inward so that sizes read afterwards are current.
 */
#include "uikit/TRVAlertPanel.h"

#include "uikit/ConstraintMaker.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVImages.h"

#include <QLabel>

TRVAlertPanel TRVAlertPanel::build(QWidget *root)
{
    TRVAlertPanel p;
    auto *panel = new QWidget(root);
    panel->setObjectName(QStringLiteral("alertView"));
    p.alertView = panel;
    // The prepared constraints are installed only by installAll on the next line, which lets the
    // Height one be picked out and kept; makeConstraints, used for the other areas, keeps nothing.
    auto panelConstraints = snp(panel).prepareConstraints([](ConstraintMaker &make) {
        make.center().equalToSuperview();
        make.width().equalTo(kPanelWidth);
        make.height().equalTo(kPanelHeight);
    });
    ConstraintLayout::installAll(panelConstraints);
    for (const auto &c : panelConstraints)
        if (c->attribute == LayoutAttribute::Height)
            p.alertHeight = c;

    auto *title = new QWidget(panel);
    title->setObjectName(QStringLiteral("titleView"));
    p.titleView = title;
    snp(title).makeConstraints([](ConstraintMaker &make) {
        make.left().right().top().equalToSuperview();
        make.height().equalTo(kTitleHeight);
    });
    auto *titleLabel = new QLabel(title);
    titleLabel->setTextFormat(Qt::PlainText);  // alert titles carry service and page texts
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    p.titleLabel = titleLabel;

    auto *buttons = new QWidget(panel);
    buttons->setObjectName(QStringLiteral("buttonsView"));
    p.buttonsView = buttons;
    auto buttonConstraints = snp(buttons).prepareConstraints([](ConstraintMaker &make) {
        make.left().right().bottom().equalToSuperview();
        make.height().equalTo(kButtonsHeight);
    });
    ConstraintLayout::installAll(buttonConstraints);
    for (const auto &c : buttonConstraints)
        if (c->attribute == LayoutAttribute::Height)
            p.buttonsViewHeight = c;

    auto *content = new QWidget(panel);
    content->setObjectName(QStringLiteral("contenView"));
    p.contenView = content;
    // Both the title and buttons areas must exist first, because the content area's height follows
    // them: 220 - 64 - 66 = 90 at the start.
    snp(content).makeConstraints([title, buttons](ConstraintMaker &make) {
        make.left().right().equalToSuperview();
        make.top().equalTo(title, LayoutAttribute::Bottom);
        make.bottom().equalTo(buttons, LayoutAttribute::Top);
    });

    auto *separator = new QWidget(panel);
    separator->setObjectName(QStringLiteral("seperatView"));
    p.seperatView = separator;
    snp(separator).makeConstraints([buttons](ConstraintMaker &make) {
        make.left().right().equalToSuperview();
        make.top().equalTo(buttons, LayoutAttribute::Top);
        make.height().equalTo(1);
    });

    TRVButton *close = TRVButtonChain<TRVButton>::newButton()
                           .cl_Image(TRVImages::imageNamed(QStringLiteral("window_close")))
                           .cl_addToSubview(panel);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setCursor(Qt::PointingHandCursor);
    p.closeButton = close;
    snp(close).makeConstraints([](ConstraintMaker &make) {
        make.top().equalToSuperview().offset(kCloseInset);
        make.right().equalToSuperview().offset(-kCloseInset);
        make.width().height().equalTo(kCloseSize);
    });
    // Keeps the close box above its siblings, including the title area that covers the same
    // corner.
    close->raise();
    return p;
}

void TRVAlertPanel::layoutNow() const
{
    // The root is solved first because the panel's frame comes from the root's constraints, and
    // each area's frame comes from the panel's size. Solving in this order leaves every area at
    // its current size.
    if (alertView && alertView->parentWidget())
        ConstraintLayout::layout(alertView->parentWidget());
    if (alertView)
        ConstraintLayout::layout(alertView);
    if (buttonsView)
        ConstraintLayout::layout(buttonsView);
    if (contenView)
        ConstraintLayout::layout(contenView);
}
