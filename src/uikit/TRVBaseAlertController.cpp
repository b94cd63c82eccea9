/*
 * Builds the alert's content lazily. loadViewIfNeeded, reached from showEvent or from
 * presentation, builds the TRVAlertPanel. awakeFromNib then styles it and wires the close button,
 * and viewDidLoad adds the message label, the buttons for m_actions, the custom view, the
 * feedback-text observer and the Return and Esc keys. Buttons sit in m_buttons in action order, so
 * a click maps back to its action by index. Every close runs through onCloseClick, and QPointer
 * guards after each callback stop the work once a callback has deleted the alert.
 */
#include "uikit/TRVBaseAlertController.h"

#include "uikit/TRVDialogKeys.h"

#include "core/TRVLoginManager.h"

#include "platform/NotificationCenter.h"
#include "uikit/ConstraintMaker.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLabel.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QLabel>

TRVBaseAlertController::TRVBaseAlertController(QWidget *parent) : QWidget(parent) {}

TRVBaseAlertController::~TRVBaseAlertController()
{
    // The observer added in viewDidLoad captures this; removing it here keeps notifications from
    // reaching a destroyed alert.
    NotificationCenter::defaultCenter().removeObserver(this);
}

TRVBaseAlertController *TRVBaseAlertController::alertControllerWithTitle(const QString &title, const QString &message)
{
    auto *alert = new TRVBaseAlertController;
    alert->m_trvtitle = title;
    alert->m_trvmessage = message;
    return alert;
}

void TRVBaseAlertController::addAction(TRVAlertActionPtr action)
{
    // A null action is dropped, so _creatButtons and onButtonClick may dereference every entry in
    // m_actions.
    if (action)
        m_actions.append(std::move(action));
}

void TRVBaseAlertController::addActionView(QWidget *view)
{
    if (!view)
        return;
    // Only the last view given is placed by _addContentSubview.
    m_contentSubview = view;
    // Held by the alert until it is placed.
    view->hide();
    view->setParent(this);
}

void TRVBaseAlertController::setTrvtitle(const QString &title)
{
    m_trvtitle = title;
    // Before loading, only the text is stored; viewDidLoad applies it to the label.
    if (m_loaded && m_panel.titleLabel) {
        m_panel.titleLabel->setText(title.isEmpty() ? QString() : title);
        m_panel.titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
}

void TRVBaseAlertController::setTrvmessage(const QString &message)
{
    m_trvmessage = message;
    if (m_loaded && m_contentLabel)
        m_contentLabel->setText(message.isEmpty() ? QString() : message);
}

void TRVBaseAlertController::setEnableClose(bool on)
{
    m_enableClose = on;
    // awakeFromNib sets m_enableClose to true when the view loads, so a value set before loading
    // is overwritten; viewDidLoad then applies the value to the button.
    if (m_panel.closeButton)
        m_panel.closeButton->setEnabled(on);
}

QList<QAbstractButton *> TRVBaseAlertController::buttons() const
{
    QList<QAbstractButton *> out;
    // A button that has already been deleted appears as a null entry, so the positions still match
    // the actions.
    for (const auto &b : m_buttons)
        out << b.data();
    return out;
}

double TRVBaseAlertController::alertHeight() const
{
    return m_panel.alertHeight ? m_panel.alertHeight->constant : 0.0;
}

double TRVBaseAlertController::buttonsViewHeight() const
{
    return m_panel.buttonsViewHeight ? m_panel.buttonsViewHeight->constant : 0.0;
}

void TRVBaseAlertController::showEvent(QShowEvent *e)
{
    loadViewIfNeeded();  // shown as a child without presentation
    QWidget::showEvent(e);
}

void TRVBaseAlertController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set first, so a re-entry during the build returns at once.
    m_loaded = true;
    m_panel = TRVAlertPanel::build(this);
    awakeFromNib();
    viewDidLoad();
}

void TRVBaseAlertController::awakeFromNib()
{
    // 1. Looks.
    TRVView::setBackgroundColor(m_panel.seperatView, Qt::transparent);
    TRVView::setBackgroundColor(this, QColor(0, 0, 0, 0));
    TRVView::setTRVCorner(m_panel.alertView);
    for (QWidget *w : {m_panel.alertView.data(), m_panel.titleView.data(), m_panel.buttonsView.data(),
                       m_panel.contenView.data()})
        TRVView::setBackgroundColor(w, Qt::white);
    // 2. Title label.
    QLabel *title = m_panel.titleLabel;
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, TRVColor::mainFontColor());
    title->setPalette(pal);
    title->setFont(TRVFont::systemFontOfSize(18));
    snp(title).makeConstraints([](ConstraintMaker &make) {
        make.left().equalToSuperview().offset(33);
        make.top().equalToSuperview().offset(31);
    });
    // 3. Loading enables the close button, whatever was set before.
    m_enableClose = true;
    // Routes through onCloseClick with the close button as the sender, which is how a forced alert
    // knows to sign out.
    QObject::connect(m_panel.closeButton, &QAbstractButton::clicked, this,
                     [this] { onCloseClick(m_panel.closeButton); });
}

void TRVBaseAlertController::viewDidLoad()
{
    // 1. Message label.
    m_contentLabel = TRVBaseView::newLabelWithText(QString(), TRVFont::systemFontOfSize(14), TRVColor::mainFontColor(),
                                                   m_panel.contenView, [](ConstraintMaker &make) {
                                                       make.edges().inset(EdgeInsets{10, 20, 10, 20});
                                                   });
    m_contentLabel->setAlignment(Qt::AlignCenter);
    m_contentLabel->setWordWrap(true);
    // 2. Texts.
    m_contentLabel->setText(m_trvmessage);
    m_panel.titleLabel->setText(m_trvtitle);
    m_panel.titleLabel->adjustSize();
    // 3, 4. Buttons, or no buttons area.
    if (!m_actions.isEmpty())
        _creatButtons();
    else
        collapseButtons();
    // 5. Custom view.
    _addContentSubview();
    // 6. Close button.
    m_panel.closeButton->setEnabled(m_enableClose);
    // 7. The feedback form's text decides the confirm button.
    NotificationCenter::defaultCenter().addObserver(
        QLatin1String(kTextControlTextDidChangeNotification),
        [this](const Notification &n) {
            // The text is trimmed first, so spaces alone keep the confirm button disabled; the
            // guard covers alerts that have no destructive action.
            const QString text = n.userInfo.value(QStringLiteral("text")).toString();
            if (m_ensureButton)
                TRVButtonCategory::setEnabled(m_ensureButton, !text.trimmed().isEmpty());
        },
        this);
    // 8. Keys: Return is the confirm button, Esc the close button (each while shown and enabled).
    TRVDialogKeys::install(
        this, [this]() -> QAbstractButton * { return m_ensureButton; },
        [this] {
            // Esc acts only like a visible, enabled close button, so setEnableClose(false) also
            // blocks the key.
            if (m_panel.closeButton && m_panel.closeButton->isVisible() && m_panel.closeButton->isEnabled())
                m_panel.closeButton->click();
        });
    // Applies the constraint constants changed above at once rather than at the next layout pass.
    m_panel.layoutNow();
}

void TRVBaseAlertController::collapseButtons()
{
    // Takes the buttons area's height out of the alert's height before zeroing it: an alert of 200
    // with a buttons area of 60 becomes 140. A second call subtracts 0.
    ConstraintLayout::setConstant(m_panel.alertHeight, m_panel.alertHeight->constant - m_panel.buttonsViewHeight->constant);
    ConstraintLayout::setConstant(m_panel.buttonsViewHeight, 0);
}

void TRVBaseAlertController::updateBtn()
{
    if (!m_loaded)
        return;
    // Only direct children are removed, which are the buttons; their constraints are uninstalled
    // before they are hidden and queued for deletion.
    for (QWidget *child : m_panel.buttonsView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        ConstraintLayout::uninstallAll(child);
        child->hide();
        child->deleteLater();
    }
    // Clearing the list before the rebuild keeps index i of m_buttons matching action i.
    m_buttons.clear();
    if (!m_actions.isEmpty())
        _creatButtons();
    else
        collapseButtons();
    m_panel.layoutNow();
}

void TRVBaseAlertController::_creatButtons()
{
    const int count = m_actions.size();
    for (int i = 0; i < count; ++i) {
        const TRVAlertActionPtr &action = m_actions.at(i);
        // 1. The button.
        TRVButton *b = TRVButtonChain<TRVButton>::newButton()
                           .cl_Title(action->title())
                           .cl_TitleFont(TRVFont::systemFontOfSize(14))
                           .cl_addToSubview(m_panel.buttonsView);
        b->setFont(TRVFont::systemFontOfSize(14));
        QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { onButtonClick(b); });
        // 2. Size and place: one centred; else the first right of the middle, the others left.
        const double dx = count < 2 ? 0.0 : (i == 0 ? kButtonOffset : -kButtonOffset);
        snp(b).makeConstraints([dx](ConstraintMaker &make) {
            make.width().equalTo(kButtonWidth);
            make.height().equalTo(kButtonHeight);
            make.centerY().equalToSuperview();
            make.centerX().equalToSuperview().offset(dx);
        });
        // 3. Look by style, compared unsigned.
        switch (quint64(action->style())) {
        case 0:
        case 1: _setCancelButton(b); break;
        case 2: _setDestructiveButton(b); break;
        case 3: _setWhiteButton(b); break;
        default: break;
        }
        // 5. Kept in order.
        m_buttons.append(b);
    }
}

void TRVBaseAlertController::_setCancelButton(QAbstractButton *b)
{
    // One image for every state, so the cancel button keeps the same look when it is pressed or
    // disabled.
    const QPixmap img = TRVImages::imageNamed(QStringLiteral("main_cancelNormal"));
    TRVButtonCategory::setImage(b, img);
    TRVButtonCategory::setAlternateImage(b, img);
    TRVButtonCategory::setNormalImage(b, img);
    TRVButtonCategory::setDisableImage(b, img);
    TRVButtonCategory::setButtonTitleColor(b, TRVColor::mainFontGrayColor(), {0, int(b->text().size())});
}

void TRVBaseAlertController::_setDestructiveButton(QAbstractButton *b)
{
    TRVButtonCategory::setImage(b, TRVImages::imageNamed(QStringLiteral("main_ensureNormal")));
    TRVButtonCategory::setAlternateImage(b, TRVImages::imageNamed(QStringLiteral("main_ensureHighlight")));
    TRVButtonCategory::setButtonType(b, int(TRVButtonType::MomentaryChange));
    TRVButtonCategory::setButtonTitleColor(b, Qt::white, {0, int(b->text().size())});
    TRVButtonCategory::setNormalImage(b, TRVImages::imageNamed(QStringLiteral("main_ensureHighlight")));
    TRVButtonCategory::setDisableImage(b, TRVImages::imageNamed(QStringLiteral("main_ensureNormal")));
    // 4. The confirm button; it waits for text behind a feedback form.
    m_ensureButton = b;
    // Checked against the content view given before loading; the text notification enables the
    // button later.
    if (dynamic_cast<TRVFeedbackContent *>(m_contentSubview.data()))
        TRVButtonCategory::setEnabled(b, false);
}

void TRVBaseAlertController::_setWhiteButton(QAbstractButton *b)
{
    // Unlike the cancel look, this look takes a separate alternate image and the MomentaryChange
    // type.
    TRVButtonCategory::setImage(b, TRVImages::imageNamed(QStringLiteral("main_cancelNormal")));
    TRVButtonCategory::setAlternateImage(b, TRVImages::imageNamed(QStringLiteral("main_cancelHighlight")));
    TRVButtonCategory::setButtonType(b, int(TRVButtonType::MomentaryChange));
    TRVButtonCategory::setButtonTitleColor(b, TRVColor::mainFontGrayColor(), {0, int(b->text().size())});
}

void TRVBaseAlertController::_addContentSubview()
{
    QWidget *v = m_contentSubview;
    if (!v)
        return;
    // Laid out first, so the content area's height is its current one.
    m_panel.layoutNow();
    // 1. Grows for a taller view, never shrinks.
    const double contentHeight = m_panel.contenView->height();
    // A content area of 80 and a view of 120 add 40 to the alert's height; a view of 60 changes
    // nothing.
    if (v->height() > contentHeight)
        ConstraintLayout::setConstant(m_panel.alertHeight, m_panel.alertHeight->constant + (v->height() - contentHeight));
    // 2. Over the message, pinned to the content area's edges.
    v->setParent(m_panel.contenView);
    v->show();
    v->raise();
    snp(v).makeConstraints([](ConstraintMaker &make) { make.edges().equalToSuperview(); });
}

void TRVBaseAlertController::onButtonClick(QAbstractButton *button)
{
    // A button missing from the list, or one at an index past the actions, is ignored.
    const int index = m_buttons.indexOf(button);
    if (index < 0 || index >= m_actions.size())
        return;
    // The action's block may close or delete the alert; the guard stops before members of a
    // deleted alert are touched.
    QPointer<TRVBaseAlertController> self(this);
    // A copy of the shared pointer keeps the action alive while its block runs.
    const TRVAlertActionPtr action = m_actions.at(index);
    action->doTRVActionBlock();
    if (!self)
        return;
    // The first action always closes the alert; the other actions close it only while
    // enableDismiss is off.
    if (index == 0 || !m_enableDismiss)
        onCloseClick(nullptr);
}

void TRVBaseAlertController::onCloseClick(QObject *sender)
{
    // 1. The custom view goes.
    if (m_contentSubview) {
        // The pointer is cleared before the view is deleted, so a second close does not reach it.
        QWidget *v = m_contentSubview;
        m_contentSubview = nullptr;
        ConstraintLayout::uninstallAll(v);
        v->hide();
        v->setParent(nullptr);
        v->deleteLater();
    }
    // 2. The close callback, with the sender.
    QPointer<TRVBaseAlertController> self(this);
    if (m_cancleBlock) {
        // The block is copied before it is called, so the callback may replace m_cancleBlock or
        // delete the alert while it runs.
        const CloseBlock block = m_cancleBlock;
        block(sender);
        if (!self)
            return;
    }
    // Read before the alert goes away; a null sender, as from an action button, never signs out.
    const bool signOut = sender && m_isForce;
    // 3. Dismissed by the presenter (faded), or removed at once.
    if (QWidget *presenter = TRVPresentation::presentingViewController(this)) {
        // The presenter fades the alert out and takes it away; without a presenter the alert is
        // hidden, detached and deleted at once.
        TRVPresentation::dismissViewController(presenter, this);
    } else {
        hide();
        setParent(nullptr);
        deleteLater();
    }
    // 4. A forced alert's close button signs out.
    if (signOut)
        TRVLoginManager::sharedManager().logoutAndClearLogin();
}
