#pragma once
// A button that draws everything itself: a background (colour or tiled image) inside a rectangle
// whose corners are rounded one by one, a border through its layer, a title with an optional
// underline or strike-through, and an image, in one of six arrangements. Every look comes in up
// to four variants (default, hover, selected, disable), chosen from the pointer's last
// interaction (`mouseEven`) and the `selected` and `enabled` flags.
//
// Geometry is Qt's (y down) and describes what is seen: `rectCorners` bit 1 is the top-left
// corner on screen, 2 top-right, 4 bottom-left, 8 bottom-right; styles 4 and 5 show the title
// under the image.
//
// `enabled` is the button's own flag: the widget itself stays enabled, so a press on a disabled
// button still counts (its pressed look shows) while its release sends nothing.
//
// A click released inside the enabled button invokes the target's method named `action` (when
// the target has a method of that name taking a QObject *), then `senderBlock`.

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

class QMouseEvent;

class CTBaseButton : public QWidget
{
    Q_OBJECT
public:
    using SenderBlock = std::function<void(CTBaseButton *button)>;
    using EventBlock = std::function<void(CTBaseButton *button, QMouseEvent *event)>;

    /// Pointer interactions (mouseEven).
    enum MouseEven { MouseNone = 0, MouseEntered = 1, MouseExited = 2, MousePressed = 3, MouseReleased = 4 };

    explicit CTBaseButton(QWidget *parent = nullptr);
    explicit CTBaseButton(const QRect &frame, QWidget *parent = nullptr);
    ~CTBaseButton() override;

    /// Where title and image go (Qt coordinates, y down) for a W x H view, a title of size
    /// `title`, an image of size `image` and a gap `space`. Styles 0-5; others: both empty.
    struct Placement
    {
        QRectF title;
        QRectF image;
    };
    static Placement placeTitleAndImage(double W, double H, QSizeF title, QSizeF image, double space, int textImageStyle,
                                        int textAlignment);

    // ---- properties ----
    int mouseEven() const { return m_mouseEven; }
    void setMouseEven(int v);
    bool selected() const { return m_selected; }
    void setSelected(bool on);  // always redraws
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);  // always redraws; the widget itself stays enabled
    bool isHandCursor() const { return m_isHandCursor; }
    void setIsHandCursor(bool on) { m_isHandCursor = on; }
    double radius() const { return m_radius; }
    void setRadius(double r);
    int rectCorners() const { return m_rectCorners; }
    void setRectCorners(int c);
    QString defaultTitle() const { return m_defaultTitle; }
    void setDefaultTitle(const QString &t);
    QString selectedTitle() const { return m_selectedTitle; }
    void setSelectedTitle(const QString &t);
    int textAlignment() const { return m_textAlignment; }
    void setTextAlignment(int a);
    double titleAndImageSpace() const { return m_titleAndImageSpace; }
    void setTitleAndImageSpace(double s) { m_titleAndImageSpace = s; }
    int textUnderLineStyle() const { return m_textUnderLineStyle; }
    void setTextUnderLineStyle(int s);
    int textImageStyle() const { return m_textImageStyle; }
    void setTextImageStyle(int s);

    QColor defaultTitleColor() const { return m_defaultTitleColor; }
    void setDefaultTitleColor(const QColor &c);
    QColor selectedTitleColor() const { return m_selectedTitleColor; }
    void setSelectedTitleColor(const QColor &c);
    QColor hoverTitleColor() const { return m_hoverTitleColor; }
    void setHoverTitleColor(const QColor &c) { m_hoverTitleColor = c; }
    QColor disableTitleColor() const { return m_disableTitleColor; }
    void setDisableTitleColor(const QColor &c) { m_disableTitleColor = c; }

    std::optional<QFont> defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const QFont &f);
    std::optional<QFont> selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const QFont &f);
    std::optional<QFont> hoverFont() const { return m_hoverFont; }
    void setHoverFont(const QFont &f);
    std::optional<QFont> disableFont() const { return m_disableFont; }
    void setDisableFont(const QFont &f);

    QPixmap defaultBackgroundImage() const { return m_defaultBackgroundImage; }
    void setDefaultBackgroundImage(const QPixmap &p);
    QPixmap selectedBackgroundImage() const { return m_selectedBackgroundImage; }
    void setSelectedBackgroundImage(const QPixmap &p);
    QPixmap hoverBackgroundImage() const { return m_hoverBackgroundImage; }
    void setHoverBackgroundImage(const QPixmap &p);
    QPixmap disableBackgroundImage() const { return m_disableBackgroundImage; }
    void setDisableBackgroundImage(const QPixmap &p);

    QColor defaultBackgroundColor() const { return m_defaultBackgroundColor; }
    void setDefaultBackgroundColor(const QColor &c);
    QColor selectedBackgroundColor() const { return m_selectedBackgroundColor; }
    void setSelectedBackgroundColor(const QColor &c);
    QColor hoverBackgroundColor() const { return m_hoverBackgroundColor; }
    void setHoverBackgroundColor(const QColor &c);
    QColor disableBackgroundColor() const { return m_disableBackgroundColor; }
    void setDisableBackgroundColor(const QColor &c);

    QPixmap defaultImage() const { return m_defaultImage; }
    void setDefaultImage(const QPixmap &p);
    QPixmap selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QPixmap &p);
    QPixmap hoverImage() const { return m_hoverImage; }
    void setHoverImage(const QPixmap &p);
    QPixmap disableImage() const { return m_disableImage; }
    void setDisableImage(const QPixmap &p);

    QColor defaultBorderColor() const { return m_defaultBorderColor; }
    void setDefaultBorderColor(const QColor &c);
    QColor hoverBorderColor() const { return m_hoverBorderColor; }
    void setHoverBorderColor(const QColor &c);
    double borderwidth() const { return m_borderwidth; }
    void setBorderwidth(double w);

    QObject *target() const { return m_target; }
    void setTarget(QObject *t) { m_target = t; }
    /// The name of a method of the target taking one QObject * (the button).
    QByteArray action() const { return m_action; }
    void setAction(const QByteArray &a) { m_action = a; }
    qint64 index() const { return m_index; }
    void setIndex(qint64 i) { m_index = i; }

    SenderBlock senderBlock() const { return m_senderBlock; }
    void setSenderBlock(SenderBlock b) { m_senderBlock = std::move(b); }
    void onClick(SenderBlock b) { m_senderBlock = std::move(b); }
    EventBlock envetBlock() const { return m_envetBlock; }
    void setEnvetBlock(EventBlock b) { m_envetBlock = std::move(b); }
    void mouseDraggedBlock(EventBlock b) { m_envetBlock = std::move(b); }

    /// What the last drawing chose and placed (for inspection).
    struct Drawn
    {
        QString title;
        QColor titleColor;
        QFont font;
        QColor backgroundColor;
        QPixmap backgroundImage;
        QPixmap image;
        QColor borderColor;
        Placement placement;
    };
    Drawn lastDrawn() const { return m_lastDrawn; }
    /// Runs the choice and placement steps of drawing without painting.
    Drawn prepareDrawing();

    /// The fill path for `rect` with the button's corners and radius.
    QPainterPath fillPath(const QRectF &rect) const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void setNeedsDisplay();
    template <typename T>
    void setRedrawing(T &field, const T &value);

    int m_mouseEven = 0;
    bool m_selected = false;
    bool m_enabled = true;
    bool m_isHandCursor = false;
    double m_radius = 0;
    int m_rectCorners = 0;
    QString m_defaultTitle, m_selectedTitle;
    int m_textAlignment = 1;
    double m_titleAndImageSpace = 2;
    int m_textUnderLineStyle = 0;
    int m_textImageStyle = 0;
    QColor m_defaultTitleColor, m_selectedTitleColor, m_hoverTitleColor, m_disableTitleColor;
    std::optional<QFont> m_defaultFont, m_selectedFont, m_hoverFont, m_disableFont;
    QPixmap m_defaultBackgroundImage, m_selectedBackgroundImage, m_hoverBackgroundImage, m_disableBackgroundImage;
    QColor m_defaultBackgroundColor, m_selectedBackgroundColor, m_hoverBackgroundColor, m_disableBackgroundColor;
    QPixmap m_defaultImage, m_selectedImage, m_hoverImage, m_disableImage;
    QColor m_defaultBorderColor, m_hoverBorderColor;
    double m_borderwidth = 0;
    QPointer<QObject> m_target;
    QByteArray m_action;
    qint64 m_index = 0;
    SenderBlock m_senderBlock;
    EventBlock m_envetBlock;
    Drawn m_lastDrawn;
};
