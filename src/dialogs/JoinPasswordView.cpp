#include "dialogs/JoinPasswordView.h"

#include "platform/Scheduler.h"
#include "uikit/DialogHelpers.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVInputFilter.h"
#include "uikit/TRVLayer.h"
#include "uikit/TRVViewHelpers.h"

#include <QLineEdit>

const char *const JoinPasswordView::kDialogName = "JoinPasswordView";

JoinPasswordView::JoinPasswordView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("JoinPasswordView"));
    setFixedSize(kWidth, kHeight);
    TRVView::setBackgroundColor(this, Qt::white);

    m_title = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("title"));
        l->setText(localizedString(QStringLiteral("Please enter the meeting password")));
        TRVDialog::styleLabel(l, Qt::black, 18, QFont::Medium);
    });
    m_textFieldBg = configure(new QWidget(this), [](QWidget *bg) {
        bg->setObjectName(QStringLiteral("textFieldBg"));
        bg->setAttribute(Qt::WA_StyledBackground, true);
        bg->setStyleSheet(QStringLiteral("#textFieldBg { border: 1px solid #808080; border-radius: 15px; background: white; }"));
    });
    m_textField = configure(new QLineEdit(m_textFieldBg), [](QLineEdit *f) {
        f->setObjectName(QStringLiteral("textField"));
        f->setFrame(false);
        f->setAttribute(Qt::WA_MacShowFocusRect, false);
        f->setPlaceholderText(localizedString(QStringLiteral("Password")));
    });
    m_errorLbl = configure(new KQLabel(this), [](KQLabel *l) {
        l->setObjectName(QStringLiteral("errorLbl"));
        TRVDialog::styleLabel(l, TRVColor::colorWithHex(0xFA4637), 13, QFont::Normal);
    });
    m_confirmBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("confirmBtn"));
        b->setTitle(localizedString(QStringLiteral("OK")));
        TRVDialog::fillButton(b, 4, 14, QFont::Medium);
        b->setEnabled(false);
    });
    m_cancelBtn = configure(new KQButton(this), [](KQButton *b) {
        b->setObjectName(QStringLiteral("cancelBtn"));
        b->setTitle(localizedString(QStringLiteral("Cancel")));
        TRVDialog::outlineButton(b, 4, 14, QFont::Medium);
    });
    m_closeBtn = TRVDialog::newCloseButton(this, kWidth);

    TRVInputFilter::install(m_textField, TRVInputFilter::asciiLetterOrDigit, kMaxCharacters,
                            [this](const QString &text) { m_confirmBtn->setEnabled(!text.isEmpty()); });
    m_confirmBtn->setTarget(this, [this](KQButton *) { confirmHandler(); });
    m_cancelBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_closeBtn->setTarget(this, [this](KQButton *) { closeWindow(); });
    TRVDialog::observeErrorText(this, QString::fromLatin1(kDialogName), [this](const QString &t) { showError(t); });
    setupConstraints();
}

JoinPasswordView::~JoinPasswordView() = default;

void JoinPasswordView::setupConstraints()
{
    m_title->adjustSize();
    m_title->move(30, 30);
    m_textFieldBg->setGeometry(35, m_title->geometry().bottom() + 1 + 30, 300, 30);
    m_textField->setGeometry(10, 6, 300 - 20, 20);  // 6.5 below the frame's top, on whole points
    const int errorH = m_errorLbl->fontMetrics().height();
    m_errorLbl->setGeometry(35, m_textFieldBg->geometry().bottom() + 1 + 5, 300, errorH);
    const int buttonsY = kHeight - 10 - 30;
    m_confirmBtn->setGeometry(kWidth / 2 - 60 - 46, buttonsY, 92, 30);
    m_cancelBtn->setGeometry(kWidth / 2 + 60 - 46, buttonsY, 92, 30);
    m_closeBtn->raise();
}

void JoinPasswordView::setConfirmBlock(ConfirmBlock block) { m_confirmBlock = std::move(block); }

void JoinPasswordView::confirmHandler()
{
    if (m_confirmBlock)
        m_confirmBlock(m_textField->text());
}

void JoinPasswordView::showError(const QString &text) { m_errorLbl->setText(text); }

void JoinPasswordView::closeWindow() { TRVDialog::closeWindow(this); }
