/*
 * Builds the terms agreement box for the sign-in form and the agreement dialog. TermsAndPolicyView
 * pairs a checkable icon button with a word-wrapped link label. setAttributedText looks up the
 * sentence and links its policy and terms sub-texts to addresses built from the configuration's
 * page base and the interface language code. It records the placed links in m_links and logs any
 * sub-text it could not find, and resizeEvent keeps the label to the right of the box.
 * PrivacyAgreementView is a fixed-size dialog: OK closes the window and then runs a copy of
 * confirmBlock, while Cancel, the close box and Esc only close it.
 */
#include "account/TermsAndPolicyView.h"

#include "core/TRVConfigInfoModel.h"
#include "core/TRVDevice.h"
#include "core/TRVLoginManager.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/TRVLogs.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVDialogKeys.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVLinkLabel.h"

#include <QIcon>
#include <QPalette>
#include <QPushButton>

namespace {
// Every visible string is looked up by key in the main bundle's localized strings.
QString termsText(const QString &key) { return Bundle::mainBundle().localizedString(key); }

QString pageBase()
{
    const TRVConfigInfoModel *config = TRVLoginManager::sharedManager().configInfoModel();
    // Without a configuration model the base is empty, so the addresses start at "/app/privacy?"
    // and "/app/terms?".
    return config ? config->app : QString();
}

// Side of the square box in pixels, used for both the button's geometry and its icon size.
constexpr int kBox = 14;
constexpr int kBoxGap = 6;  // between the box and its sentence
}  // namespace

// ---- the agreement box ----

TermsAndPolicyView::TermsAndPolicyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TermsAndPolicyView"));
    m_agree = new QPushButton(this);
    m_agree->setObjectName(QStringLiteral("agreeButton"));
    // Checkable, so a click flips the checked state that agreed() reads, and the icon shows its On
    // or Off pixmap to match.
    m_agree->setCheckable(true);
    m_agree->setGeometry(0, 0, kBox, kBox);
    // The box never takes keyboard focus.
    m_agree->setFocusPolicy(Qt::NoFocus);
    // The box is its image: "public_marquee" while not ticked, "public_check" while ticked.
    QIcon box;
    box.addPixmap(TRVImages::imageNamed(QStringLiteral("public_marquee")), QIcon::Normal, QIcon::Off);
    box.addPixmap(TRVImages::imageNamed(QStringLiteral("public_check")), QIcon::Normal, QIcon::On);
    m_agree->setIcon(box);
    m_agree->setIconSize(QSize(kBox, kBox));
    m_agree->setFlat(true);
    // Flat, borderless and transparent with no padding, so only the icon's pixmap is drawn.
    m_agree->setStyleSheet(QStringLiteral("QPushButton{border:none;padding:0;background:transparent;}"));
    // clicked() comes from the user (or click()), never from setChecked: a page's setting runs nothing.
    connect(m_agree, &QPushButton::clicked, this, [this] {
        // selectBlock is optional; an empty function is skipped.
        if (selectBlock)
            selectBlock();
    });

    m_label = new TRVLinkLabel(QStringLiteral("TermsAndPolicyView"), this);
    m_label->setObjectName(QStringLiteral("agreeLbl"));
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TRVDialog::styleLabel(m_label, QColor(Qt::lightGray), 12);
    // Starts in the plain wording; setJoinViewText rebuilds the same label later.
    setAttributedText(false);
}

// The button's checked state is the only record of agreement; the view keeps no separate flag.
bool TermsAndPolicyView::agreed() const { return m_agree->isChecked(); }
void TermsAndPolicyView::setAgreed(bool on) { m_agree->setChecked(on); }

// Safe to call again: each rebuild recomputes the text and replaces m_links.
void TermsAndPolicyView::setJoinViewText() { setAttributedText(true); }

QString TermsAndPolicyView::languageCode()
{
    const QString language = TRVDevice::language();
    // An empty language gives an empty code, so both addresses end in a bare "?".
    return language.isEmpty() ? QString() : TRVDevice::jsFommartLanguageFor(language);
}

// Example: base "B" and code "en-US" give {"B/app/privacy?en-US", "B/app/terms?en-US"}; the
// privacy address is always first.
QPair<QString, QString> TermsAndPolicyView::addresses(const QString &app, const QString &languageCode)
{
    // The code is the whole query, with no key.
    return {app + QStringLiteral("/app/privacy?") + languageCode, app + QStringLiteral("/app/terms?") + languageCode};
}

void TermsAndPolicyView::setAttributedText(bool inJoinView)
{
    TRV_ASSERT_MAIN_THREAD();
    // The join wording appends "," and the trial text directly, with no space between them.
    QString sentence = termsText(QStringLiteral("termsAndPolicyText"));
    if (inJoinView)
        sentence += QStringLiteral(",") + termsText(QStringLiteral("Open trial account"));
    // Base and language are read on every rebuild, so a rebuild picks up a changed configuration
    // or language.
    const QPair<QString, QString> to = addresses(pageBase(), languageCode());
    QStringList missing;
    // Cleared first, so m_links holds only the links placed by this rebuild.
    m_links.clear();
    // Each looked-up sub-text is paired with its address; the helper puts sub-texts it could not
    // place in `missing` and the placed pairs in m_links.
    m_label->setText(TRVLinkLabel::linkedHtml(
        sentence, {{termsText(QStringLiteral("policyText")), to.first}, {termsText(QStringLiteral("termsText")), to.second}},
        QColor(Qt::lightGray), TRVColor::mainThemeColor(), &missing, &m_links));
    // A translation whose sentence lacks a sub-text leaves that name unlinked; the only sign of
    // this is the error log.
    for (const QString &m : missing)
        TRVLogs::logLevelError(QStringLiteral("TermsAndPolicyView: no link for \"%1\" (not in the text)").arg(m),
                               TRVLogs::TagError);
}

void TermsAndPolicyView::resizeEvent(QResizeEvent *)
{
    // The sentence starts a little right of the box (never touching it) and fills the rest.
    const int x = m_agree->geometry().right() + 1 + kBoxGap;
    // qMax keeps the width at zero instead of negative when the view is narrower than x.
    m_label->setGeometry(x, 0, qMax(0, width() - x), height());
}

// ---- the agreement dialog ----

PrivacyAgreementView::PrivacyAgreementView(QWidget *parent)
    : QWidget(parent, parent ? Qt::Dialog : Qt::WindowFlags())
{
    setObjectName(QStringLiteral("PrivacyAgreementView"));
    if (parent) {
        // Only a parented view is its own window-modal dialog that deletes itself on close;
        // without a parent it is a plain widget for a KQWindow to hold.
        setWindowModality(Qt::WindowModal);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    // The key's two separators are no-break spaces (the title never breaks).
    m_title = new KQLabel(this);
    m_title->setObjectName(QStringLiteral("titleLbl"));
    m_title->setText(termsText(QStringLiteral("Terms\u00A0of\u00A0Service")));
    TRVDialog::styleLabel(m_title, TRVColor::colorWithHex(0x202020), 14, QFont::Medium);
    // adjustSize runs first so the width used for centring is the text's own: x = (350 - width) /
    // 2, 30 from the top.
    m_title->adjustSize();
    m_title->move((kWidth - m_title->width()) / 2, 30);

    m_content = new TRVLinkLabel(QStringLiteral("PrivacyAgreementView"), this);
    m_content->setObjectName(QStringLiteral("contentLbl"));
    m_content->setWordWrap(true);
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TRVDialog::styleLabel(m_content, TRVColor::colorWithHex(0x202020), 13);
    m_content->setColors(TRVColor::colorWithHex(0x202020), TRVColor::mainThemeColor());
    const QString app = pageBase();
    m_content->setLinkedText(
        QStringLiteral("To protect your rights and interests, please read and agree 'NaRel user's privacy policy' and "
                       "'NaRel Software License and Service Agreement'"),
        {{QStringLiteral("'NaRel user's privacy policy'"), app + termsText(QStringLiteral("PrivacyUrl"))},
         {QStringLiteral("'NaRel Software License and Service Agreement'"), app + termsText(QStringLiteral("TermsUrl"))}});
    // 300 wide and centred gives x = 25; the top sits 20 below the title's bottom edge.
    m_content->setGeometry((kWidth - 300) / 2, m_title->geometry().bottom() + 1 + 20, 300, 60);

    m_confirm = new KQButton(this);
    m_confirm->setObjectName(QStringLiteral("confirmBtn"));
    m_confirm->setTitle(termsText(QStringLiteral("OK")));
    TRVDialog::fillButton(m_confirm, 4, 14, QFont::Medium);
    // OK sits at x = 350 - 72 - 92 = 186 and y = 190 - 18 - 30 = 142; Cancel mirrors it at x = 72.
    m_confirm->setGeometry(kWidth - 72 - 92, kHeight - 18 - 30, 92, 30);

    m_cancel = new KQButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelBtn"));
    m_cancel->setTitle(termsText(QStringLiteral("Cancel")));
    TRVDialog::outlineButton(m_cancel, 4, 14, QFont::Medium);
    m_cancel->setGeometry(72, kHeight - 18 - 30, 92, 30);

    m_close = TRVDialog::newCloseButton(this, kWidth);

    m_confirm->setTarget(this, [this](KQButton *) { confirmHandler(); });
    m_cancel->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_close->setTarget(this, [this](KQButton *) { closeWindow(); });
    // Return agrees, Esc closes.
    TRVDialogKeys::install(this, m_confirm, [this] { closeWindow(); });
}

void PrivacyAgreementView::confirmHandler()
{
    TRV_ASSERT_MAIN_THREAD();
    const std::function<void()> block = confirmBlock;  // the view may be deleted by the close
    closeWindow();
    // With an empty confirmBlock, OK acts as a plain close.
    if (block)
        block();
}

void PrivacyAgreementView::closeWindow()
{
    TRV_ASSERT_MAIN_THREAD();
    // Inside a KQWindow the dialog helper closes it. A view that is its own window (the parented
    // case) closes and, with WA_DeleteOnClose, is deleted. A view in any other window is left
    // open.
    if (qobject_cast<KQWindow *>(window()))
        TRVDialog::closeWindow(this);  // after runModal: ends the modal run, then closes
    else if (isWindow())
        close();
}
