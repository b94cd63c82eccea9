#include "uikit/TRVPullButton.h"

#include "uikit/TRVAnswerButton.h"
#include "uikit/TRVBuilders.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"
#include "uikit/TRVTextField.h"
#include "uikit/TRVViewHelpers.h"

#include <QLineEdit>
#include <QResizeEvent>

TRVPullButton::TRVPullButton(QWidget *parent) : QWidget(parent)
{
    buildSubviews();
    m_builtSize = QSize();  // no frame given: whatever size the view gets, the pull button fills it
}

TRVPullButton::TRVPullButton(const QRect &frame, QWidget *parent) : QWidget(parent)
{
    setGeometry(frame);
    buildSubviews();
}

void TRVPullButton::buildSubviews()
{
    // Against the bounds of this moment; later size changes are not followed.
    const int W = width(), H = height();
    // 1. Name label, hidden.
    m_nameLabel = new QLineEdit(this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setGeometry((W - 30) / 2, (H - 20) / 2, 30, 20);
    m_nameLabel->setReadOnly(true);
    m_nameLabel->setFrame(false);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setFont(TRVFont::systemFontOfSize(12));
    QPalette pal = m_nameLabel->palette();
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::Base, Qt::transparent);
    m_nameLabel->setPalette(pal);
    TRVBaseTextFieldCell::applyTo(m_nameLabel);
    m_nameLabel->hide();
    // 2. Pull button: 5 above the label's y counted upwards, which on screen (y down) is
    // label.y + label.height + 5 - 30 = label.y - 5 for the 20-high label and 30-high button.
    const QRect label = m_nameLabel->geometry();
    auto *b = new TRVAnswerButton(QRect(label.x(), label.y() + label.height() + 5 - 30, 48, 30));
    for (auto setter : {&TRVAnswerButton::setNormalImage, &TRVAnswerButton::setHoverImage,
                        &TRVAnswerButton::setSelectedImage, &TRVAnswerButton::setHighlightImage})
        (b->*setter)(QPixmap());
    TRVButtonCategory::setImage(b, QPixmap());
    // The pull-down arrow: down, up while the menu is open (selected).
    const QPixmap down = TRVImages::imageNamed(QStringLiteral("pull_arrow_down"));
    b->setNormalImage(down);
    b->setHoverImage(down);
    b->setHighlightImage(down);
    b->setDisableImage(down);
    b->setSelectedImage(TRVImages::imageNamed(QStringLiteral("pull_arrow_up")));
    b->setCanSelected(true);
    b->setImagePosition(3);  // image right of the title
    b->setTitle(QString());
    b->setBezelStyle(12);    // round rect
    TRVButtonCategory::setButtonType(b, int(TRVButtonType::MomentaryPushIn));
    b->setHasBorder(false);
    b->setParent(this);
    b->show();
    m_pullButton = b;
    m_builtSize = size();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // a layout gives it its hint, as a button
    QWidget::setFocusPolicy(b->focusPolicy());
    setFocusProxy(b);
}

QSize TRVPullButton::sizeHint() const
{
    if (!m_pullButton)
        return QSize(48, 30);
    return m_pullButton->sizeHint().expandedTo(QSize(48, 30));
}

void TRVPullButton::setFocusPolicy(Qt::FocusPolicy policy)
{
    QWidget::setFocusPolicy(policy);
    if (m_pullButton)
        m_pullButton->setFocusPolicy(policy);
}

void TRVPullButton::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (size() == m_builtSize || !m_pullButton)
        return;  // the built places stand
    m_pullButton->setGeometry(rect());
    m_nameLabel->move((width() - m_nameLabel->width()) / 2, (height() - m_nameLabel->height()) / 2);
}

void TRVPullButton::setUserName(const QString &name)
{
    m_userName = name;
    TRVTextFieldHelper::_textField(m_nameLabel, name);
    if (m_pullButton) {
        m_pullButton->setTitle(name);
        m_pullButton->updateButtonApperaceWithState(m_pullButton->buttonState());  // the state's colour
        updateGeometry();
    }
}

void TRVPullButton::addTarget_(QObject *target, std::function<void(TRVAnswerButton *)> action)
{
    if (m_pullButton)
        m_pullButton->_addTarget(target, std::move(action));
}

void TRVButtonColor::setTRVColor(QAbstractButton *button, const QColor &color)
{
    if (!button || !color.isValid())
        return;
    // Alignment is a property of the button, untouched by colouring the title.
    if (button->text().isEmpty()) {
        QPalette pal = button->palette();
        pal.setColor(QPalette::ButtonText, color);
        button->setPalette(pal);
        return;
    }
    TRVButtonCategory::setButtonTitleColor(button, color, {0, int(button->text().size())});
}
