#pragma once
// What every dialog view shares beyond its look: closing the KQWindow that holds it, and the
// error texts that the main view controller sends to an open dialog.
//
// "errorLblNotification" carries {"errorStr": the text, "dialog": the dialog's class name,
// "JoinPasswordView" or "ChangeNameView"}. A dialog shows only the texts that name it, so a
// refused rename never lands in an open password dialog and the other way round; a post without
// "dialog" reaches no dialog. Main thread only.

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class KQButton;
class QLabel;
class QObject;
class QPainter;
class QRectF;
class QWidget;
struct Notification;

class TRVDialog
{
public:
    static const char *const kErrorLblNotification;  // "errorLblNotification"
    static const char *const kErrorStrKey;           // "errorStr"
    static const char *const kDialogKey;             // "dialog"

    /// Stops the KQWindow holding `view` with the stop that matches how it was shown:
    /// stopNormal() after runNormal() or runChild(), stopChildMask() after runChildMask(),
    /// stopModal() after runModal(). A window shown otherwise is closed; a view in no KQWindow
    /// is left alone.
    static void closeWindow(QWidget *view);

    /// Posts `text` for the dialog named `dialog`.
    static void postErrorText(const QString &dialog, const QString &text);
    /// The text of an "errorLblNotification" that names `dialog` and carries "errorStr" as text.
    static std::optional<QString> errorTextFor(const Notification &n, const QString &dialog);
    /// Calls `show` with each text posted for `dialog` while `context` lives.
    static void observeErrorText(QObject *context, const QString &dialog, std::function<void(const QString &)> show);

    // ---- the dialogs' look ----
    /// The filled button: white title on 0x035BED, no border.
    static void fillButton(KQButton *button, double radius = 4, int fontPx = 14, QFont::Weight weight = QFont::Normal);
    /// The outline button: 0x035BED title and 1-point border on white.
    static void outlineButton(KQButton *button, double radius = 4, int fontPx = 14, QFont::Weight weight = QFont::Normal);
    /// An image-only button without fill or border (switches, the timer's buttons).
    static void imageButton(KQButton *button, const QString &image, const QString &alternateImage = QString());
    /// The close box of a dialog view `width` wide: "window_close", 16 in from the top and right.
    static KQButton *newCloseButton(QWidget *dialog, int width);
    /// The label's text colour and system font.
    static void styleLabel(QLabel *label, const QColor &color, int fontPx, QFont::Weight weight = QFont::Normal);

    // ---- the frameless windows' edge ----
    /// The edge of a frameless white window, drawn just inside `rect` (outside it there is no
    /// room: without a compositor a margin outside the panel would show black): a 1-point border
    /// (black at 30 %) and a 3-point shadow fading inwards, so that the window stands out from a
    /// white window under it.
    static void paintWindowEdge(QPainter &painter, const QRectF &rect, double radius);
    static constexpr int kEdgeAlpha = 77;  // the border's black, 30 %
    /// An overlay on `window` (a frameless window of its own painting) that draws
    /// paintWindowEdge above its content, lets every click through and follows its size.
    static QWidget *installWindowEdge(QWidget *window, double radius = 0);
};
