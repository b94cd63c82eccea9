#pragma once
// The subtitle look panel, 400 x 220: font size (Large 16, Medium 14, Small 12), five text
// colours and the strip's position (Bottom 101, Top 102). Each choice is stored at once in the
// preferences and then announced through its callback. The font and position handlers do
// nothing for the already marked choice; the colour handler always stores and announces. At
// creation the stored choices are marked without any callback (the preferences are written back
// unchanged, so a fresh store gets the defaults); colours match without regard to case.
// Main thread only.

#include <QWidget>

#include <functional>

class KQButton;
class KQLabel;

class SubtitleSettingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 220;
    SubtitleSettingView();

    std::function<void()> fontBlock;
    std::function<void()> colorBlock;
    std::function<void()> positionBlock;

    void fontHandler(KQButton *btn);
    void colorHandler(KQButton *btn);
    void positionHandler(KQButton *btn);
    void closeHandler();

    KQButton *fontBigBtn() const { return m_fontBig; }
    KQButton *fontNormalBtn() const { return m_fontNormal; }
    KQButton *fontSmallBtn() const { return m_fontSmall; }
    /// Black, white, blue, orange, red.
    QList<KQButton *> swatches() const { return m_swatches; }
    KQButton *bottomBtn() const { return m_bottom; }
    KQButton *topBtn() const { return m_top; }
    QWidget *btnSelView() const { return m_selView; }
    /// The swatch under the selection mark.
    KQButton *markedSwatch() const;
    static const QStringList &colors();

private:
    void markFont(KQButton *btn);
    void markPosition(KQButton *btn);
    void markColor(KQButton *btn);

    KQButton *m_fontBig = nullptr;
    KQButton *m_fontNormal = nullptr;
    KQButton *m_fontSmall = nullptr;
    QList<KQButton *> m_swatches;
    QWidget *m_selView = nullptr;
    KQButton *m_bottom = nullptr;
    KQButton *m_top = nullptr;
};
