#pragma once
// The cloud-drive window: 900 x 460, fixed, a white page under a close button. It shows the
// client's binding page ("merrow") when the user's record says a cloud-drive account is bound,
// else the operator's mini-app page (TRVPageAddress::miniAppUrl), which binds one and returns to
// the binding page; that page reports through the bridge (updateUserInfoHandler) and the main
// view then closes the window (TRVMainViewController::mrwRegistrationWindowHide). The page's
// bridge is the plain one (TRVJSOCHelper): it gives `app` only to the service's own origins, so
// the mini-app page never gets it. Made by TRVPageFactory::makeCloudDriveWindow. Main thread only.

#include "main/TRVJSOCProtocol.h"

#include <QWidget>

#include <memory>

class CTBaseButton;
class QWebView;
class TRVJSOCHelper;

class MRWWebWindowController : public QWidget, public TRVJSOCProtocol
{
    Q_OBJECT
public:
    static constexpr int kWidth = 900;
    static constexpr int kHeight = 460;

    explicit MRWWebWindowController(QWidget *parent = nullptr);
    ~MRWWebWindowController() override;

    /// A fresh request id on every read (TRVPageAddress::miniAppUuid).
    QString uuid() const;
    /// The address the window loaded (the binding page or the mini-app page).
    QString loadedAddress() const { return m_address; }
    TRVJSOCHelper *helper() const { return m_helper.get(); }
    QWebView *webview() const { return m_webview; }
    CTBaseButton *closeButton() const { return m_close; }

private:
    void setupUI();

    QWebView *m_webview = nullptr;
    CTBaseButton *m_close = nullptr;
    std::unique_ptr<TRVJSOCHelper> m_helper;
    QString m_address;
};
