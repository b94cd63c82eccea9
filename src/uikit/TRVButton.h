#pragma once
// The plain code-built button and image view that the chain builders make (TRVBuilders.h).
//
// TRVButton draws its image (scaled by its image scaling), its title with the attributes the
// builders attach over character ranges, and with the border off nothing else. Its type decides
// whether it toggles and when the alternate title and image show. Its setEnabled also re-applies
// the image of the state when the flag is set to the value it already has.
//
// TRVImageView shows one image, scaled down proportionally and centred by default.

#include <QPixmap>
#include <QPushButton>
#include <QTextLayout>
#include <QVector>
#include <QWidget>

/// Image scalings (the platform's values).
enum class TRVImageScaling {
    ProportionallyDown = 0,
    AxesIndependently = 1,
    None = 2,
    ProportionallyUpOrDown = 3,
};

/// Button types (the platform's values).
enum class TRVButtonType {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,
    Radio = 4,
    MomentaryChange = 5,
    OnOff = 6,
    MomentaryPushIn = 7,
};

/// A title and the character attributes laid over ranges of it (later ranges win where they
/// overlap, attribute by attribute).
struct TRVAttributedTitle
{
    QString text;
    QVector<QTextLayout::FormatRange> formats;

    /// The foreground colour at character `i`, or an invalid colour when none is set there.
    QColor colorAt(int i) const;
    /// The font attribute at character `i`, when one is set there.
    bool fontAt(int i, QFont *font) const;
};
Q_DECLARE_METATYPE(TRVAttributedTitle)

/// Where an image of `imageSize` goes in `bounds` for `scaling`.
QRectF trvImageRect(const QRectF &bounds, const QSizeF &imageSize, int scaling);

class TRVButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TRVButton(QWidget *parent = nullptr);

    /// Sets the flag; when it already had this value the state's image is applied again (the
    /// builders' enabled-image swap), as a change of the flag would.
    void setEnabled(bool enabled);

    /// The title the button shows now: the alternate title while a toggle button is on or a
    /// momentary-change button is down, when there is one.
    QString shownTitle() const;
    QPixmap shownImage() const;

    QSize sizeHint() const override;
    /// The gap between the title and an image right of it.
    static constexpr int kImageRightGap = 4;

protected:
    void paintEvent(QPaintEvent *e) override;
    /// The image stands right of the title, the two centred together (else the title is drawn
    /// over the image).
    virtual bool imageRightOfTitle() const { return false; }
};

class TRVImageView : public QWidget
{
    Q_OBJECT
public:
    explicit TRVImageView(QWidget *parent = nullptr);

    void setImage(const QPixmap &image);
    QPixmap image() const { return m_image; }
    void setImageScaling(TRVImageScaling scaling);
    TRVImageScaling imageScaling() const { return m_scaling; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap m_image;
    TRVImageScaling m_scaling = TRVImageScaling::ProportionallyDown;
};
