// Click handler, images per enabled state and attributed titles of buttons (TRVButtonCategory).
#include "uikit/TRVBuilders.h"

#include "uikit/TRVBuildersInternal.h"

#include <QEvent>
#include <QIcon>
#include <QTextCharFormat>
#include <QVariant>

using TRVBuildersInternal::clip;
using TRVBuildersInternal::EventHook;
using TRVBuildersInternal::store;
using TRVBuildersInternal::stored;

namespace {
// Dynamic property set once the button's clicked signal is connected to onBtnClick, so later
// onClick calls only swap the stored handler and never add a second connection.
const char kClickRouted[] = "trv_clickRouted";
// Object name of the EventHook child that followEnabledFlag installs; followsEnabledFlag finds the
// hook by this name.
const char kEnabledWatcher[] = "trv_enabledWatcher";

// Adds one character format over the clipped range and stores the whole title back. Formats pile
// up, and the title's lookups take the last range that covers a character. Example: on the title
// "Hello" (5 characters), location 3 with length 10 clips to [3,5), so the format gets start 3 and
// length 2.
void addTitleFormat(QAbstractButton *b, const QTextCharFormat &format, TRVRange range)
{
    if (!b)
        return;
    // Read through attributedTitle so that, if the text was changed directly, the old formats are
    // dropped and the new range applies to the current text.
    TRVAttributedTitle t = TRVButtonCategory::attributedTitle(b);
    const auto [from, to] = clip(range, int(t.text.size()));
    // Empty or out-of-range spans add nothing; location 5 on a 5-character title clips to [5,5).
    if (to <= from)
        return;
    QTextLayout::FormatRange r;
    r.start = from;
    r.length = to - from;
    r.format = format;
    t.formats << r;
    b->setProperty(TRVBuilderKeys::attributedTitle, QVariant::fromValue(t));
    b->update();
}
}  // namespace

void TRVButtonCategory::setBackBlock(QAbstractButton *b, TRVClickHandler handler)
{
    // A null handler removes the property instead of storing an empty function.
    store(b, TRVBuilderKeys::backBlock, handler, !handler);
}

TRVClickHandler TRVButtonCategory::backBlock(const QAbstractButton *b)
{
    return stored<TRVClickHandler>(b, TRVBuilderKeys::backBlock);
}

void TRVButtonCategory::setNormalImage(QAbstractButton *b, const QPixmap &image)
{
    // Only kept here; applyEnabledImage shows it when the button is enabled.
    store(b, TRVBuilderKeys::normalImage, image, image.isNull());
}

QPixmap TRVButtonCategory::normalImage(const QAbstractButton *b) { return stored<QPixmap>(b, TRVBuilderKeys::normalImage); }

void TRVButtonCategory::setDisableImage(QAbstractButton *b, const QPixmap &image)
{
    store(b, TRVBuilderKeys::disableImage, image, image.isNull());
}

QPixmap TRVButtonCategory::disableImage(const QAbstractButton *b)
{
    return stored<QPixmap>(b, TRVBuilderKeys::disableImage);
}

// The handler is looked up at click time, so replacing it takes effect without reconnecting. A
// null handler clears the stored one; the connection stays, and clicks then do nothing. Returns
// the button for chaining.
QAbstractButton *TRVButtonCategory::onClick(QAbstractButton *b, TRVClickHandler handler)
{
    if (!b)
        return b;
    if (!b->property(kClickRouted).toBool()) {
        // The button is the connection's context, so the connection is removed together with the
        // button.
        QObject::connect(b, &QAbstractButton::clicked, b, [b] { onBtnClick(b); });
        b->setProperty(kClickRouted, true);
    }
    setBackBlock(b, std::move(handler));
    return b;
}

void TRVButtonCategory::onBtnClick(QAbstractButton *sender)
{
    // A copy: the handler may replace itself while it runs.
    if (TRVClickHandler h = backBlock(sender))
        h(sender);
}

// Installs at most one hook per button. It does not apply an image right away: the image changes
// only at the next enabled change or call to setEnabled.
void TRVButtonCategory::followEnabledFlag(QAbstractButton *b)
{
    if (!b || followsEnabledFlag(b))
        return;
    // Applies the state's image each time the enabled state changes.
    new EventHook(b, kEnabledWatcher, [b](QEvent *e) {
        if (e->type() == QEvent::EnabledChange)
            applyEnabledImage(b);
        // Returning false lets the event reach the button as usual.
        return false;
    });
}

bool TRVButtonCategory::followsEnabledFlag(const QAbstractButton *b) { return EventHook::find(b, kEnabledWatcher); }

void TRVButtonCategory::setEnabled(QAbstractButton *b, bool enabled)
{
    if (!b)
        return;
    // TRVButton::setEnabled forwards here, so both ways of changing the flag end in this call.
    b->QWidget::setEnabled(enabled);
    // A change of the state has applied the image already; applying it again changes nothing,
    // and covers setting the flag to the value it had.
    if (followsEnabledFlag(b))
        applyEnabledImage(b);
}

void TRVButtonCategory::applyEnabledImage(QAbstractButton *b)
{
    if (!b)
        return;
    // A state without an image keeps whatever image is shown; with no disable image, a disabled
    // button keeps its normal image.
    const QPixmap img = b->isEnabled() ? normalImage(b) : disableImage(b);
    if (!img.isNull())
        setImage(b, img);
}

void TRVButtonCategory::setImage(QAbstractButton *b, const QPixmap &image)
{
    if (!b)
        return;
    store(b, TRVBuilderKeys::image, image, image.isNull());
    // Every set image switches scaling to AxesIndependently, so imageScaling no longer returns its
    // ProportionallyDown default.
    b->setProperty(TRVBuilderKeys::imageScaling, int(TRVImageScaling::AxesIndependently));
    // A TRVButton paints the stored image itself; other buttons get it as an icon sized to the
    // button's size at this moment.
    if (!qobject_cast<TRVButton *>(b)) {
        b->setIcon(QIcon(image));
        b->setIconSize(b->size());
    }
    b->update();
}

QPixmap TRVButtonCategory::image(const QAbstractButton *b) { return stored<QPixmap>(b, TRVBuilderKeys::image); }

void TRVButtonCategory::setAlternateImage(QAbstractButton *b, const QPixmap &image)
{
    store(b, TRVBuilderKeys::alternateImage, image, image.isNull());
    if (b)
        b->update();
}

QPixmap TRVButtonCategory::alternateImage(const QAbstractButton *b)
{
    return stored<QPixmap>(b, TRVBuilderKeys::alternateImage);
}

void TRVButtonCategory::setAlternateTitle(QAbstractButton *b, const QString &title)
{
    if (!b)
        return;
    b->setProperty(TRVBuilderKeys::alternateTitle, title);
    b->update();
}

QString TRVButtonCategory::alternateTitle(const QAbstractButton *b)
{
    return b ? b->property(TRVBuilderKeys::alternateTitle).toString() : QString();
}

void TRVButtonCategory::setButtonType(QAbstractButton *b, int type)
{
    if (!b)
        return;
    b->setProperty(TRVBuilderKeys::buttonType, type);
    // The stored value is the raw int; the five types below make the button checkable and every
    // other value, MomentaryChange among them, does not.
    switch (TRVButtonType(type)) {
    case TRVButtonType::PushOnPushOff:
    case TRVButtonType::Toggle:
    case TRVButtonType::Switch:
    case TRVButtonType::Radio:
    case TRVButtonType::OnOff:
        b->setCheckable(true);
        break;
    default:
        b->setCheckable(false);
        break;
    }
    b->update();
}

int TRVButtonCategory::buttonType(const QAbstractButton *b)
{
    // 0 when no type has been stored.
    return b ? b->property(TRVBuilderKeys::buttonType).toInt() : 0;
}

int TRVButtonCategory::imageScaling(const QAbstractButton *b)
{
    const QVariant v = b ? b->property(TRVBuilderKeys::imageScaling) : QVariant();
    return v.isValid() ? v.toInt() : int(TRVImageScaling::ProportionallyDown);
}

void TRVButtonCategory::setTitle(QAbstractButton *b, const QString &title)
{
    if (!b)
        return;
    b->setText(title);
    // Resets the attributed title to this text with no formats, so colours and fonts set earlier
    // are dropped.
    store(b, TRVBuilderKeys::attributedTitle, TRVAttributedTitle{title, {}}, false);
    b->update();
}

TRVAttributedTitle TRVButtonCategory::attributedTitle(const QAbstractButton *b)
{
    if (!b)
        return {};
    // Example: the stored title is "Go" with a red range, then setText("Stop") is called directly;
    // the result is "Stop" with no formats.
    TRVAttributedTitle t = stored<TRVAttributedTitle>(b, TRVBuilderKeys::attributedTitle);
    if (t.text != b->text())  // the title was changed without the builders: no attributes
        t = TRVAttributedTitle{b->text(), {}};
    return t;
}

void TRVButtonCategory::setButtonTitleColor(QAbstractButton *b, const QColor &color, TRVRange range)
{
    addTitleFormat(b, TRVBuildersInternal::colorFormat(color), range);
}

void TRVButtonCategory::setButtonTitlefont(QAbstractButton *b, const QFont &font, TRVRange range)
{
    addTitleFormat(b, TRVBuildersInternal::fontFormat(font), range);
}
