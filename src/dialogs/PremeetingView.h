#pragma once
// Pre-meeting settings: the video-watermark switch and, with cloud recording in the user's plan,
// the automatic cloud-recording switch. Each click sends its one option to the service at once.
// The opener keeps it in one KQWindow shown with runNormal(). Main thread only.

#include <QWidget>

#include <functional>

class PremeetingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 332;

    PremeetingView();
    ~PremeetingView() override;

    /// Stops the KQWindow holding this view the way it was shown; nothing outside a window.
    void closeWindow();
};
