#pragma once
// The push button of the dialog views: its look is drawn like a layer tree (fill and border on
// the backing layer, the title as a text layer, an optional glow), and every change between its
// two looks, off and on, is a short colour animation driven by the Scheduler. It sends its action
// to its target on release after a press that did not leave the button, fades to half opacity
// and lets clicks through to what lies under it while disabled.
//
// Geometry of title and image is top-down (Qt's): with the image below, the image sits under
// the title on screen.

#include "uikit/TRVAnimator.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QRectF>

#include <functional>

class KQButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool selected READ selected WRITE setSelected)
    Q_PROPERTY(bool pointingHandCursor READ pointingHandCursor WRITE setPointingHandCursor)
    Q_PROPERTY(double onAnimationDuration READ onAnimationDuration WRITE setOnAnimationDuration)
    Q_PROPERTY(double offAnimationDuration READ offAnimationDuration WRITE setOffAnimationDuration)
    Q_PROPERTY(double glowRadius READ glowRadius WRITE setGlowRadius)
    Q_PROPERTY(float glowOpacity READ glowOpacity WRITE setGlowOpacity)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor activeBorderColor READ activeBorderColor WRITE setActiveBorderColor)
    Q_PROPERTY(QColor buttonColor READ buttonColor WRITE setButtonColor)
    Q_PROPERTY(QColor activeButtonColor READ activeButtonColor WRITE setActiveButtonColor)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
    Q_PROPERTY(QColor activeIconColor READ activeIconColor WRITE setActiveIconColor)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor activeTextColor READ activeTextColor WRITE setActiveTextColor)
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    /// Where the image goes relative to the title (the platform's values).
    enum ImagePosition {
        NoImage = 0,
        ImageOnly = 1,
        ImageLeft = 2,
        ImageRight = 3,
        ImageBelow = 4,
        ImageAbove = 5,
        ImageOverlaps = 6,
        ImageLeading = 7,
        ImageTrailing = 8,
    };
    enum State { Off = 0, On = 1 };
    using Action = std::function<void(KQButton *)>;

    explicit KQButton(QWidget *parent = nullptr);
    explicit KQButton(const QRect &frame, QWidget *parent = nullptr);

    // Stored properties.
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    /// Shows the pointing-hand cursor while the pointer is over the button.
    bool pointingHandCursor() const { return m_cursor; }
    void setPointingHandCursor(bool on) { m_cursor = on; }
    double onAnimationDuration() const { return m_onDuration; }
    void setOnAnimationDuration(double s) { m_onDuration = s; }
    double offAnimationDuration() const { return m_offDuration; }
    void setOffAnimationDuration(double s) { m_offDuration = s; }
    double glowRadius() const { return m_glowRadius; }
    void setGlowRadius(double r);
    float glowOpacity() const { return m_glowOpacity; }
    void setGlowOpacity(float o);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c);
    QColor activeBorderColor() const { return m_activeBorderColor; }
    void setActiveBorderColor(const QColor &c);
    QColor buttonColor() const { return m_buttonColor; }
    void setButtonColor(const QColor &c);
    QColor activeButtonColor() const { return m_activeButtonColor; }
    void setActiveButtonColor(const QColor &c);
    QColor iconColor() const { return m_iconColor; }
    void setIconColor(const QColor &c);
    QColor activeIconColor() const { return m_activeIconColor; }
    void setActiveIconColor(const QColor &c);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &c);
    QColor activeTextColor() const { return m_activeTextColor; }
    void setActiveTextColor(const QColor &c);

    // Overridden platform properties.
    QString title() const { return text(); }
    void setTitle(const QString &title);
    void setButtonFont(const QFont &font);
    void setImage(const QPixmap &image);
    QPixmap image() const { return m_image; }
    void setAlternateImage(const QPixmap &image);
    QPixmap alternateImage() const { return m_alternateImage; }
    void setImagePosition(ImagePosition p);
    ImagePosition imagePosition() const { return m_imagePosition; }
    /// 1.0 while enabled, 0.5 while disabled.
    double alphaValue() const { return m_alpha; }
    /// The platform's on/off state: which look is shown.
    State state() const { return m_state; }

    /// Where the action goes: `action(button)` on release, only while `target` lives.
    void setTarget(QObject *target, Action action);

    /// Shows the on or off look (no change when it already shows it).
    void setOn(bool on);

    // The look as drawn now (animated values), for tests and painting. Invalid: never set.
    QColor currentFillColor() const { return m_drawn[Fill]; }
    QColor currentBorderColor() const { return m_drawn[Border]; }
    QColor currentTitleColor() const { return m_titleColor; }
    QColor currentGlowColor() const { return m_drawn[Glow]; }
    QColor currentIconBackground() const { return m_drawn[Icon]; }
    QColor currentAlternateIconBackground() const { return m_drawn[AltIcon]; }
    /// Radius and border width of the backing layer: 0 until assigned.
    double layerCornerRadius() const { return m_layerCornerRadius; }
    double layerBorderWidth() const { return m_layerBorderWidth; }
    bool isAnimating() const { return m_animator.isRunning(); }
    /// How many colour animations were started (a colour already shown starts none).
    int animationsStarted() const { return m_animationsStarted; }
    QRectF titleRect() const { return m_titleRect; }
    QRectF iconRect() const { return m_iconRect; }
    bool isPressArmed() const { return m_mouseDown; }

    struct Placement
    {
        QRectF icon;
        QRectF title;
    };
    /// Title and image placement in a W x H button for a title of `titleSize` and an image
    /// rectangle `icon` (its size, and its origin kept for positions that do not place it).
    static Placement placeTitleAndImage(double W, double H, QSizeF titleSize, QRectF icon, int imagePosition);

    void animateColor(bool isOn);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void setup();
    void setupTitle();
    void setupImage();
    void positionTitleAndImage();
    void reapplyLook() { animateColor(m_state == On); }
    void cancelPress();

    bool m_mouseDown = false;
    bool m_selected = false;
    bool m_cursor = false;
    double m_onDuration = 0.0;
    double m_offDuration = 0.1;
    double m_glowRadius = 0.0;
    float m_glowOpacity = 0.0f;
    double m_cornerRadius = 4.0;
    double m_borderWidth = 1.0;
    QColor m_borderColor{Qt::darkGray};
    QColor m_activeBorderColor{Qt::white};
    QColor m_buttonColor{Qt::white};
    QColor m_activeButtonColor{Qt::white};
    QColor m_iconColor{Qt::gray};
    QColor m_activeIconColor{Qt::black};
    QColor m_textColor{Qt::gray};
    QColor m_activeTextColor{Qt::gray};

    QPixmap m_image;
    QPixmap m_alternateImage;
    ImagePosition m_imagePosition = NoImage;
    State m_state = Off;
    double m_alpha = 1.0;

    // The layer colours: their set (model) values and what is drawn during an animation.
    enum LayerColor { Fill, Border, Icon, AltIcon, Glow, LayerColorCount };
    QColor m_model[LayerColorCount];
    QColor m_drawn[LayerColorCount];
    QColor m_from[LayerColorCount];
    bool m_animating[LayerColorCount] = {};
    QColor m_titleColor;
    void animate(LayerColor which, const QColor &to, double seconds);
    double m_layerCornerRadius = 0.0;
    double m_layerBorderWidth = 0.0;
    QRectF m_titleRect, m_iconRect;
    TRVAnimator m_animator;
    int m_animationsStarted = 0;

    QPointer<QObject> m_target;
    Action m_action;
};
