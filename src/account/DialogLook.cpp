#include "account/DialogLook.h"

#include "uikit/KQButton.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"

#include <QLabel>

namespace DialogLook {

void fillButton(KQButton *button, double radius, int fontPx, QFont::Weight weight)
{
    const QColor theme = TRVColor::mainThemeColor();
    button->setBorderWidth(0);
    button->setCornerRadius(radius);
    button->setButtonColor(theme);
    button->setActiveButtonColor(theme);
    button->setBorderColor(theme);
    button->setActiveBorderColor(theme);
    button->setTextColor(Qt::white);
    button->setActiveTextColor(Qt::white);
    QFont f = TRVFont::systemFontOfSize(fontPx);
    f.setWeight(weight);
    button->setButtonFont(f);
    button->setPointingHandCursor(true);
    button->setFocusPolicy(Qt::NoFocus);
}

void styleLabel(QLabel *label, const QColor &color, int fontPx, QFont::Weight weight)
{
    QFont f = TRVFont::systemFontOfSize(fontPx);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

}  // namespace DialogLook
