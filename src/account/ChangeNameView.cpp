/*
 * Builds the rename dialog with fixed geometry. Each control is placed below the one above it,
 * using bottom() + 1 as the next free row. The input filter both limits the name and enables Save
 * whenever the text is not empty. Save passes the name to the save block. Cancel and the close box
 * go through TRVDialog::closeWindow. Error texts addressed to this dialog's name fill the red
 * line.
 */
#include "account/ChangeNameView.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "uikit/KQButton.h"
#include "uikit/KQLabel.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVDialog.h"
#include "uikit/TRVInputFilter.h"
#include "uikit/TRVLayer.h"

#include <QLineEdit>

bool ChangeNameView::acceptsNameCharacter(char32_t c)
{
    // For example, 'a', '7' and U+4E2D pass, while '_', a space and U+9FA6 are refused.
    return TRVInputFilter::asciiLetterOrDigit(c) || (c >= 0x4E00 && c <= 0x9FA5);
}

ChangeNameView::ChangeNameView()
{
    TRV_ASSERT_MAIN_THREAD();
    setObjectName(QStringLiteral("ChangeNameView"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_title = new KQLabel(this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setText(TRVLocalized(QStringLiteral("changeName")));
    TRVDialog::styleLabel(m_title, Qt::black, 18, QFont::Medium);
    m_title->adjustSize();
    m_title->move(30, 30);

    m_textFieldBg = new QWidget(this);
    m_textFieldBg->setObjectName(QStringLiteral("textFieldBg"));
    // 30 px below the title's last row, at x = 35 and 300 x 30.
    m_textFieldBg->setGeometry(35, m_title->geometry().bottom() + 1 + 30, 300, 30);
    TRVLayer::setCornerRadius(m_textFieldBg, 15);
    TRVLayer::setBorderWidth(m_textFieldBg, 1);
    TRVLayer::setBorderColor(m_textFieldBg, QColor(0x8E, 0x8E, 0x93));  // the system grey

    m_nameTf = new QLineEdit(this);
    m_nameTf->setObjectName(QStringLiteral("nameTf"));
    m_nameTf->setProperty("tag", kNameTag);
    m_nameTf->setFrame(false);
    m_nameTf->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_nameTf->setPlaceholderText(TRVLocalized(QStringLiteral("Name")));
    m_nameTf->setStyleSheet(QStringLiteral("background:transparent;"));
    const QRect bg = m_textFieldBg->geometry();
    // Inset 10 px on each side and 6 px down, which makes the field 280 x 20 inside its rounded
    // background.
    m_nameTf->setGeometry(bg.x() + 10, bg.y() + 6, bg.width() - 20, 20);  // 6.5 in the design

    m_tipsLbl = new KQLabel(this);
    m_tipsLbl->setObjectName(QStringLiteral("tipsLbl"));
    m_tipsLbl->setText(TRVLocalized(QStringLiteral("onceYTo7")));
    TRVDialog::styleLabel(m_tipsLbl, TRVColor::colorWithHex(0x666666), 13);
    m_tipsLbl->setWordWrap(true);
    m_tipsLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Height follows the wrapped rule text at the field's width, with at least 18 px.
    const int tipsH = m_tipsLbl->heightForWidth(bg.width());
    m_tipsLbl->setGeometry(bg.x(), bg.bottom() + 1 + 5, bg.width(), qMax(18, tipsH));

    m_errorLbl = new KQLabel(this);
    m_errorLbl->setObjectName(QStringLiteral("errorLbl"));
    TRVDialog::styleLabel(m_errorLbl, TRVColor::colorWithHex(0xFA4637), 13);
    m_errorLbl->setAlignment(Qt::AlignCenter);
    m_errorLbl->setWordWrap(true);
    // Directly under the rule text, 36 px tall so a wrapped two-line error fits.
    m_errorLbl->setGeometry(bg.x(), m_tipsLbl->geometry().bottom() + 1, bg.width(), 36);

    m_save = new KQButton(this);
    m_save->setObjectName(QStringLiteral("saveBtn"));
    m_save->setTitle(TRVLocalized(QStringLiteral("Save")));
    TRVDialog::fillButton(m_save, 4, 14, QFont::Medium);
    // Buttons are centred 60 px either side of the middle: x = 185 - 60 - 46 = 79 and 185 + 60 -
    // 46 = 199, with y = 226 - 10 - 30 = 186.
    m_save->setGeometry(kWidth / 2 - 60 - 46, kHeight - 10 - 30, 92, 30);
    // Disabled until the filter reports a non-empty name.
    m_save->setEnabled(false);

    m_cancel = new KQButton(this);
    m_cancel->setObjectName(QStringLiteral("cancelBtn"));
    m_cancel->setTitle(TRVLocalized(QStringLiteral("Cancel")));
    TRVDialog::outlineButton(m_cancel, 4, 14, QFont::Medium);
    m_cancel->setGeometry(kWidth / 2 + 60 - 46, kHeight - 10 - 30, 92, 30);

    m_close = TRVDialog::newCloseButton(this, kWidth);
    m_close->setObjectName(QStringLiteral("closeBtn"));

    TRVInputFilter::install(m_nameTf, &ChangeNameView::acceptsNameCharacter, kMaxCharacters,
                            [this](const QString &text) { m_save->setEnabled(!text.isEmpty()); });
    m_save->setTarget(this, [this](KQButton *) { saveHandler(); });
    m_cancel->setTarget(this, [this](KQButton *) { closeWindow(); });
    m_close->setTarget(this, [this](KQButton *) { closeWindow(); });
    TRVDialog::observeErrorText(this, QString::fromLatin1(kDialogName), [this](const QString &text) {
        m_errorLbl->setText(text);
    });
}

ChangeNameView::~ChangeNameView() = default;

void ChangeNameView::saveHandler()
{
    // With no save block set, Save does nothing.
    if (m_saveBlock)
        m_saveBlock(m_nameTf->text());
}

void ChangeNameView::closeWindow() { TRVDialog::closeWindow(this); }
