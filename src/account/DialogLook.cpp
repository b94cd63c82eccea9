/*
 * Forwards both helpers unchanged to TRVDialog, giving the account dialogs the meeting dialogs'
 * look.
 */
#include "account/DialogLook.h"

#include "uikit/TRVDialog.h"

namespace DialogLook {

void fillButton(KQButton *button, double radius, int fontPx, QFont::Weight weight)
{
    TRVDialog::fillButton(button, radius, fontPx, weight);
}

void styleLabel(QLabel *label, const QColor &color, int fontPx, QFont::Weight weight)
{
    TRVDialog::styleLabel(label, color, fontPx, weight);
}

}  // namespace DialogLook
