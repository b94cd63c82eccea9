/*
 * Gives dialog views their shared behaviour and look. It closes the hosting KQWindow with the stop
 * that fits its mode, and it routes error texts through the default notification center keyed by
 * dialog name. It also styles KQButtons and labels in the theme colour. Frameless windows get a
 * shadowed edge from a click-through overlay, which follows its window through an event filter.
 */
#include "uikit/TRVDialog.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "uikit/KQButton.h"
#include "uikit/KQWindow.h"
#include "uikit/TRVColor.h"
#include "uikit/TRVFont.h"
#include "uikit/TRVImages.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <QVariant>

const char *const TRVDialog::kErrorLblNotification = "errorLblNotification";
const char *const TRVDialog::kErrorStrKey = "errorStr";
const char *const TRVDialog::kDialogKey = "dialog";

void TRVDialog::closeWindow(QWidget *view)
{
    TRV_ASSERT_MAIN_THREAD();
    // A null view, or a top-level window that is not a KQWindow, yields null here, and the call
    // then does nothing.
    auto *window = view ? qobject_cast<KQWindow *>(view->window()) : nullptr;
    if (!window)
        return;
    // Normal and Child share stopNormal, while a window in no run mode is simply closed.
    switch (window->mode()) {
    case KQWindow::Mode::Normal:
    case KQWindow::Mode::Child:
        window->stopNormal();
        break;
    case KQWindow::Mode::ChildMask:
        window->stopChildMask();
        break;
    case KQWindow::Mode::Modal:
        window->stopModal();
        break;
    case KQWindow::Mode::None:
        window->close();
        break;
    }
}

void TRVDialog::postErrorText(const QString &dialog, const QString &text)
{
    // The sender is null and both values are strings, which is the form errorTextFor accepts on
    // receipt.
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kErrorLblNotification), nullptr,
        {{QString::fromLatin1(kErrorStrKey), text}, {QString::fromLatin1(kDialogKey), dialog}});
}

std::optional<QString> TRVDialog::errorTextFor(const Notification &n, const QString &dialog)
{
    if (n.name != QLatin1String(kErrorLblNotification))
        return std::nullopt;
    // A missing key gives an invalid QVariant whose type is not QString, so a post without
    // "dialog", or with a non-string value there, is dropped.
    const QVariant target = n.userInfo.value(QString::fromLatin1(kDialogKey));
    if (target.userType() != QMetaType::QString || target.toString() != dialog)
        return std::nullopt;
    const QVariant text = n.userInfo.value(QString::fromLatin1(kErrorStrKey));
    if (text.userType() != QMetaType::QString)
        return std::nullopt;
    return text.toString();
}

void TRVDialog::observeErrorText(QObject *context, const QString &dialog, std::function<void(const QString &)> show)
{
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kErrorLblNotification),
        [dialog, show = std::move(show)](const Notification &n) {
            // The dialog name is captured by value and show is moved in, so the observer keeps its
            // own copies after the caller returns.
            if (const auto text = errorTextFor(n, dialog))
                show(*text);
        },
        context);
}

namespace {
// This is the shared tail of fillButton and outlineButton: the system font at the given weight, a
// hand cursor, and no keyboard focus.
void setButtonFont(KQButton *button, int fontPx, QFont::Weight weight)
{
    QFont f = TRVFont::systemFontOfSize(fontPx);
    f.setWeight(weight);
    button->setButtonFont(f);
    button->setPointingHandCursor(true);
    button->setFocusPolicy(Qt::NoFocus);
}
}  // namespace

// Normal and active states get identical colours, so pressing the button changes no colour.
void TRVDialog::fillButton(KQButton *button, double radius, int fontPx, QFont::Weight weight)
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
    setButtonFont(button, fontPx, weight);
}

void TRVDialog::outlineButton(KQButton *button, double radius, int fontPx, QFont::Weight weight)
{
    const QColor theme = TRVColor::mainThemeColor();
    button->setBorderWidth(1);
    button->setCornerRadius(radius);
    button->setButtonColor(Qt::white);
    button->setActiveButtonColor(Qt::white);
    button->setBorderColor(theme);
    button->setActiveBorderColor(theme);
    button->setTextColor(theme);
    button->setActiveTextColor(theme);
    setButtonFont(button, fontPx, weight);
}

// The title is cleared so only the image draws, and setAlternateImage is called only when an
// alternate name is given.
void TRVDialog::imageButton(KQButton *button, const QString &image, const QString &alternateImage)
{
    button->setTitle(QString());
    button->setBorderWidth(0);
    button->setButtonColor(Qt::transparent);
    button->setActiveButtonColor(Qt::transparent);
    button->setBorderColor(Qt::transparent);
    button->setActiveBorderColor(Qt::transparent);
    button->setImage(TRVImages::imageNamed(image));
    if (!alternateImage.isEmpty())
        button->setAlternateImage(TRVImages::imageNamed(alternateImage));
    button->setImagePosition(KQButton::ImageOnly);
    button->setPointingHandCursor(true);
    button->setFocusPolicy(Qt::NoFocus);
}

KQButton *TRVDialog::newCloseButton(QWidget *dialog, int width)
{
    auto *button = new KQButton(dialog);
    button->setObjectName(QStringLiteral("closeBtn"));
    imageButton(button, QStringLiteral("window_close"));
    // This is the logical size: a 2x image of 26 by 26 pixels gives 13 by 13, and a missing image
    // falls back to 13 by 13.
    const QSize size = button->image().isNull() ? QSize(13, 13) : button->image().size() / button->image().devicePixelRatio();
    // The button sits 16 in from the right and top, so a width of 400 with a 13-wide image puts x
    // at 371 and y at 16.
    button->setGeometry(width - 16 - size.width(), 16, size.width(), size.height());
    return button;
}

void TRVDialog::styleLabel(QLabel *label, const QColor &color, int fontPx, QFont::Weight weight)
{
    QFont f = TRVFont::systemFontOfSize(fontPx);
    f.setWeight(weight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// ---- the frameless windows' edge ----------------------------------------------------------------

void TRVDialog::paintWindowEdge(QPainter &p, const QRectF &r, double radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    // The border, then the shadow fading inwards over three points.
    static const int kAlphas[] = {kEdgeAlpha, 30, 14, 6};
    for (int i = 0; i < 4; ++i) {
        // Rings at insets 0.5, 1.5, 2.5 and 3.5 centre each 1-point pen on a pixel row, with
        // alphas 77, 30, 14 and 6 fading inwards.
        const double inset = 0.5 + i;
        QPainterPath edge;
        // The radius shrinks with the inset so the rings stay concentric: a radius of 8 gives 7.5
        // down to 4.5, and a radius below the inset clamps to square corners.
        const double rr = qMax(0.0, radius - inset);
        edge.addRoundedRect(r.adjusted(inset, inset, -inset, -inset), rr, rr);
        p.setPen(QPen(QColor(0, 0, 0, kAlphas[i]), 1.0));
        p.drawPath(edge);
    }
    p.restore();
}

namespace {
class WindowEdge : public QWidget
{
public:
    WindowEdge(QWidget *window, double radius) : QWidget(window), m_radius(radius)
    {
        setObjectName(QStringLiteral("windowEdge"));
        // Clicks pass through to the content, and no background is filled, so only the edge lines
        // cover the window; as a child, the overlay is destroyed with its window.
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
        // The filter on the parent keeps the overlay's size and stacking in step with the window.
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        TRVDialog::paintWindowEdge(p, QRectF(rect()), m_radius);
    }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == parent()) {
            if (e->type() == QEvent::Resize)
                setGeometry(parentWidget()->rect());
            else if (e->type() == QEvent::ChildAdded || e->type() == QEvent::Show)
                raise();  // above whatever the window shows later
        }
        return QWidget::eventFilter(watched, e);
    }

private:
    double m_radius;
};
}  // namespace

// A null window gets no overlay; otherwise the window owns the returned widget.
QWidget *TRVDialog::installWindowEdge(QWidget *window, double radius)
{
    if (!window)
        return nullptr;
    return new WindowEdge(window, radius);
}
