#pragma once
// The subtitle and transcription views as the main view uses them. The strip, its settings view,
// the transcription panel and the transcription-ended notice are placeholders with their final
// interfaces: they show their frame and a title, and each operation that their owners will fill
// logs its call. Main thread only.

#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

/// The subtitle strip over the meeting view (the frame its maker gives; the main view places it).
class SubtitlesView : public QWidget
{
    Q_OBJECT
public:
    explicit SubtitlesView(const QRect &frame, QWidget *parent = nullptr);

    /// Run when the strip's settings button is pressed.
    std::function<void()> settingBlock;
    /// Run when the strip's close button is pressed, after the strip hid itself.
    std::function<void()> closeBlock;

    void refreshFont();
    void refreshColor();
    void refreshPosition();

    QPushButton *settingButton() const { return m_setting; }
    QPushButton *closeButton() const { return m_close; }

private:
    QPushButton *m_setting = nullptr;
    QPushButton *m_close = nullptr;
};

/// The subtitle preferences (font, colour, position); each block runs after the user changed
/// that preference and it was stored.
class SubtitleSettingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 240;
    SubtitleSettingView();

    std::function<void()> fontBlock;
    std::function<void()> colorBlock;
    std::function<void()> positionBlock;
};

/// The transcription panel, shown in a window beside the meeting window.
class ZhuanXieView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 480;
    ZhuanXieView();

    /// Run after the panel's window has closed (its own close button).
    void setCloseBlock(std::function<void()> block) { m_closeBlock = std::move(block); }
    void closeWindow();

private:
    std::function<void()> m_closeBlock;
};

/// The notice to the owner that the meeting's transcription has ended; closes its own window.
class ZhuanxieEndView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 180;
    ZhuanxieEndView();
    void closeWindow();
};
