#pragma once
// Small look helpers shared by the account and sign-in side dialogs: the filled theme button and
// a label of one colour and font (the forms of TRVDialog, which the meeting dialogs use directly).

#include <QColor>
#include <QFont>

class KQButton;
class QLabel;

namespace DialogLook {

/// A filled button: theme-coloured fill, white title, no border, corner radius `radius`.
void fillButton(KQButton *button, double radius, int fontPx, QFont::Weight weight = QFont::Normal);
/// Sets the label's text colour and system font size and weight.
void styleLabel(QLabel *label, const QColor &color, int fontPx, QFont::Weight weight = QFont::Normal);

}  // namespace DialogLook
