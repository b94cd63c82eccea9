<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="InputMobile">
        <source>InputMobile</source>
        <translation>請輸入手機號</translation>
    </message>
    <message id="InputPwd">
        <source>InputPwd</source>
        <translation>請輸入密碼</translation>
    </message>
    <message id="ForgetPwd">
        <source>ForgetPwd</source>
        <translation>忘記密碼</translation>
    </message>
    <message id="PlaceInputPassword">
        <source>PlaceInputPassword</source>
        <translation>請輸入新密碼</translation>
    </message>
    <message id="PlaceInputVCode">
        <source>PlaceInputVCode</source>
        <translation>請輸入驗證碼</translation>
    </message>
    <message id="SendVCode">
        <source>SendVCode</source>
        <translation>獲取驗證碼</translation>
    </message>
    <message id="Sending">
        <source>Sending</source>
        <translation>發送中…</translation>
    </message>
    <message id="ReSendStr">
        <source>ReSendStr</source>
        <translation>重新發送</translation>
    </message>
    <message id="ReSend">
        <source>ReSend</source>
        <translation>%ds後重發</translation>
    </message>
    <message id="Remember account and password">
        <source>Remember account and password</source>
        <translation>記住帳號和密碼</translation>
    </message>
    <message id="Login">
        <source>Login</source>
        <translation>登錄</translation>
    </message>
    <message id="Sign Up">
        <source>Sign Up</source>
        <translation>註冊</translation>
    </message>
    <message id="VCodeLogin">
        <source>VCodeLogin</source>
        <translation>驗證碼登錄</translation>
    </message>
    <message id="LN_Join_meeting_39867">
        <source>LN_Join_meeting_39867</source>
        <translation>加入會議</translation>
    </message>
    <message id="Cancel login">
        <source>Cancel login</source>
        <translation>取消登錄</translation>
    </message>
    <message id="LN_First_Change_Pwd">
        <source>LN_First_Change_Pwd</source>
        <translation>為了您的帳號安全，請立即修改密碼。</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message id="Cancle">
        <source>Cancle</source>
        <translation>取消</translation>
    </message>
    <message id="newlogo_img">
        <source>newlogo_img</source>
        <translation>start_logo</translation>
    </message>
    <message id="Start_logo_img">
        <source>Start_logo_img</source>
        <translation>start_logo</translation>
    </message>
    <message id="Network error，please try again.">
        <source>Network error，please try again.</source>
        <translation>網路錯誤，請重試。</translation>
    </message>
    <message id="Click here to load the page again">
        <source>Click here to load the page again</source>
        <translation>點擊此處重新載入頁面</translation>
    </message>
    <message id="NetworkExceptionPleaseCheck">
        <source>NetworkExceptionPleaseCheck</source>
        <translation>網路異常，請檢查代理設定</translation>
    </message>
    <message id="ProxyCredentialsRefused">
        <source>ProxyCredentialsRefused</source>
        <translation>代理伺服器拒絕了使用者名稱或密碼，請檢查代理設定</translation>
    </message>
    <message id="ProxyCredentialsMissing">
        <source>ProxyCredentialsMissing</source>
        <translation>代理伺服器需要使用者名稱和密碼，請在代理設定中填寫</translation>
    </message>
    <message id="Warning">
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message id="LimitUser">
        <source>LimitUser</source>
        <translation>您的免費會議時長已用完，請升級方案後繼續使用。</translation>
    </message>
    <message id="Ok">
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message id="CanMeetingCount%d">
        <source>CanMeetingCount%d</source>
        <translation>剩餘會議時長%d分鐘</translation>
    </message>
    <message id="UserOnlineTitle">
        <source>UserOnlineTitle</source>
        <translation>帳號已在別處登入</translation>
    </message>
    <message id="UserOnlineText">
        <source>UserOnlineText</source>
        <translation>該帳號已在其他裝置登入。是否在此登入並讓其他裝置下線？</translation>
    </message>
    <message id="UserOnlineConfirm">
        <source>UserOnlineConfirm</source>
        <translation>在此登入</translation>
    </message>
    <message id="UserOnlineCancel">
        <source>UserOnlineCancel</source>
        <translation>取消</translation>
    </message>
    <message id="LN_Manage_Live">
        <source>LN_Manage_Live</source>
        <translation>管理直播</translation>
    </message>
    <message id="LN_Open_Live">
        <source>LN_Open_Live</source>
        <translation>開始直播</translation>
    </message>
    <message id="LN_Optimize_Screen_Share_123974">
        <source>LN_Optimize_Screen_Share_123974</source>
        <translation>針對影片剪輯最佳化</translation>
    </message>
    <message id="LN_Msg_Learn_More_33477">
        <source>LN_Msg_Learn_More_33477</source>
        <translation>了解更多</translation>
    </message>
    <message id="End Meeting">
        <source>End Meeting</source>
        <translation>結束會議</translation>
    </message>
    <message id="End">
        <source>End</source>
        <translation>結束</translation>
    </message>
    <message id="Leave Meeting">
        <source>Leave Meeting</source>
        <translation>離開會議</translation>
    </message>
    <message id="Leave">
        <source>Leave</source>
        <translation>離開</translation>
    </message>
    <message id="Participants">
        <source>Participants</source>
        <translation>參與者</translation>
    </message>
    <message id="MeetingControl">
        <source>MeetingControl</source>
        <translation>會議控制</translation>
    </message>
    <message id="Manage Participants">
        <source>Manage Participants</source>
        <translation>管理參會人</translation>
    </message>
    <message id="LN_Live_Setting">
        <source>LN_Live_Setting</source>
        <translation>直播設定</translation>
    </message>
    <message id="Your internet connection is unstable">
        <source>Your internet connection is unstable</source>
        <translation>您的網路連線不穩定</translation>
    </message>
    <message id="AppName">
        <source>AppName</source>
        <translation>Talvorine</translation>
    </message>
    <message id="Participant ID">
        <source>Participant ID</source>
        <translation>參與者ID</translation>
    </message>
    <message id="The host disables screen sharing">
        <source>The host disables screen sharing</source>
        <translation>主持人已禁止共享螢幕</translation>
    </message>
    <message id="I got it">
        <source>I got it</source>
        <translation>我知道了</translation>
    </message>
    <message id="Do not remind">
        <source>Do not remind</source>
        <translation>不再提醒</translation>
    </message>
    <message id="LN_Live_Permissions">
        <source>LN_Live_Permissions</source>
        <translation>您沒有直播權限</translation>
    </message>
    <message id="Hint">
        <source>Hint</source>
        <translation>提示</translation>
    </message>
    <message id="Show">
        <source>Show</source>
        <translation>顯示</translation>
    </message>
    <message id="Quit">
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message id="LN_fail_LoadedAgain">
        <source>LN_fail_LoadedAgain</source>
        <translation>登入失敗，請重新登入</translation>
    </message>
    <message id="ServiceUnreachableSessionKept">
        <source>ServiceUnreachableSessionKept</source>
        <translation>無法連線至服務，暫時登出。登入資訊已保留，下次啟動應用程式時將自動恢復。</translation>
    </message>
    <message id="The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting">
        <source>The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting</source>
        <translation>帳號資訊已過期，部分功能無法使用。為正常使用，請在會議結束後重新登入</translation>
    </message>
    <message id="MeetingLockedByHost">
        <source>MeetingLockedByHost</source>
        <translation>主持人已鎖定會議</translation>
    </message>
    <message id="Unlock Meeting">
        <source>Unlock Meeting</source>
        <translation>解鎖會議</translation>
    </message>
    <message id="zuvaze_cannotUnMute_hint">
        <source>zuvaze_cannotUnMute_hint</source>
        <translation>主持人不允許您解除靜音</translation>
    </message>
    <message id="Open live successfully">
        <source>Open live successfully</source>
        <translation>直播已開啟</translation>
    </message>
    <message id="Failed to start live broadcast">
        <source>Failed to start live broadcast</source>
        <translation>開啟直播失敗</translation>
    </message>
    <message id="Live time not arrived">
        <source>Live time not arrived</source>
        <translation>直播時間未到</translation>
    </message>
    <message id="LoginExCode">
        <source>LoginExCode</source>
        <translation>登入異常碼</translation>
    </message>
    <message id="OtherDeviceLoginedOrOffline">
        <source>OtherDeviceLoginedOrOffline</source>
        <translation>您的帳號已在其他裝置登入或已離線</translation>
    </message>
    <message id="AuthFailed">
        <source>AuthFailed</source>
        <translation>會議服務授權失敗（%1）</translation>
    </message>
    <message id="VersionInfo">
        <source>VersionInfo</source>
        <translation>版本 %1</translation>
    </message>
    <message id="LN_Http_proxy_1001">
        <source>LN_Http_proxy_1001</source>
        <translation>網路異常，請檢查網路或代理設定</translation>
    </message>
    <message id="MobileFormatError">
        <source>MobileFormatError</source>
        <translation>請輸入正確的手機號</translation>
    </message>
    <message id="LoginFailed">
        <source>LoginFailed</source>
        <translation>登入失敗</translation>
    </message>
    <message id="Wrong user account or password, Please re-enter">
        <source>Wrong user account or password, Please re-enter</source>
        <translation>帳號或密碼錯誤，請重新輸入</translation>
    </message>
    <message id="You haven&#x27;t logged in to the device for a long time, please use the verification code to log in">
        <source>You haven't logged in to the device for a long time, please use the verification code to log in</source>
        <translation>您長時間未在此裝置登入，請使用驗證碼登入</translation>
    </message>
    <message id="VCodeSendSuccess">
        <source>VCodeSendSuccess</source>
        <translation>驗證碼已發送</translation>
    </message>
    <message id="VCodeSendFailed">
        <source>VCodeSendFailed</source>
        <translation>驗證碼發送失敗</translation>
    </message>
    <message id="PwdLogin">
        <source>PwdLogin</source>
        <translation>密碼登入</translation>
    </message>
    <message id="NoticeClassified">
        <source>NoticeClassified</source>
        <translation>請勿傳輸、儲存或處理標有「絕密」「機密」「秘密」的涉密文件。</translation>
    </message>
    <message id="AgreeTermsAndPolicy">
        <source>AgreeTermsAndPolicy</source>
        <translation>我已閱讀並同意服務條款和隱私政策</translation>
    </message>
    <message id="PrivacyAgreementTips">
        <source>PrivacyAgreementTips</source>
        <translation>登入前請閱讀並同意服務條款和隱私政策。</translation>
    </message>
    <message id="Terms of Service">
        <source>Terms of Service</source>
        <translation>服務條款</translation>
    </message>
    <message id="To protect your rights and interests, please read and agree &#x27;NaRel user&#x27;s privacy policy&#x27; and &#x27;NaRel Software License and Service Agreement&#x27;">
        <source>To protect your rights and interests, please read and agree &#x27;NaRel user&#x27;s privacy policy&#x27; and &#x27;NaRel Software License and Service Agreement&#x27;</source>
        <translation>為保障您的權益，請閱讀並同意《Talvorine用戶隱私政策》和《Talvorine軟體許可及服務協議》</translation>
    </message>
    <message id="&#x27;NaRel user&#x27;s privacy policy&#x27;">
        <source>&#x27;NaRel user&#x27;s privacy policy&#x27;</source>
        <translation>《Talvorine用戶隱私政策》</translation>
    </message>
    <message id="&#x27;NaRel Software License and Service Agreement&#x27;">
        <source>&#x27;NaRel Software License and Service Agreement&#x27;</source>
        <translation>《Talvorine軟體許可及服務協議》</translation>
    </message>
    <message id="AgreeAndLogin">
        <source>AgreeAndLogin</source>
        <translation>同意並登入</translation>
    </message>
    <message id="Cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="Sign In">
        <source>Sign In</source>
        <translation>登入</translation>
    </message>
    <message id="SignInWindowTitle">
        <source>SignInWindowTitle</source>
        <translation>Talvorine登入</translation>
    </message>
    <message id="Entrance_Check_title">
        <source>Entrance_Check_title</source>
        <translation>入會驗證</translation>
    </message>
    <message id="Next">
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message id="ErrorCode10504">
        <source>ErrorCode10504</source>
        <translation>請先獲取該手機號的驗證碼</translation>
    </message>
    <message id="ForbidRegister">
        <source>ForbidRegister</source>
        <translation>您所在的地區無法註冊Talvorine帳號
請聯繫客服開通企業帳號</translation>
    </message>
    <message id="PictureCode">
        <source>PictureCode</source>
        <translation>圖形驗證碼</translation>
    </message>
    <message id="Please enter the verification code">
        <source>Please enter the verification code</source>
        <translation>請輸入圖中的字元</translation>
    </message>
    <message id="Verification code error">
        <source>Verification code error</source>
        <translation>圖形驗證碼錯誤</translation>
    </message>
    <message id="RegUser">
        <source>RegUser</source>
        <translation>註冊</translation>
    </message>
    <message id="RegisterVerify">
        <source>RegisterVerify</source>
        <translation>註冊並登入</translation>
    </message>
    <message id="Submit">
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message id="PwdRole">
        <source>PwdRole</source>
        <translation>8-20位，至少包含大寫字母、小寫字母、數字、符號中的三種</translation>
    </message>
    <message id="PwdResetSuccess">
        <source>PwdResetSuccess</source>
        <translation>密碼修改成功</translation>
    </message>
    <message id="Be wary of strangers who ask you to share your screen, check each other's identity before continuing, avoid being cheated, in case of fraud, please call 110 for the first time!">
        <source>Be wary of strangers who ask you to share your screen, check each other's identity before continuing, avoid being cheated, in case of fraud, please call 110 for the first time!</source>
        <translation>謹防陌生人要求您共享螢幕，繼續前請核實對方身份，謹防受騙，如遇詐騙請第一時間撥打110！</translation>
    </message>
    <message id="Please complete real-name authentication first">
        <source>Please complete real-name authentication first</source>
        <translation>請先完成實名認證</translation>
    </message>
    <message id="Scan the code to download the Narel app">
        <source>Scan the code to download the Narel app</source>
        <translation>掃碼下載Talvorine App</translation>
    </message>
    <message id="Use the app to scan the code for real-name authentication">
        <source>Use the app to scan the code for real-name authentication</source>
        <translation>使用App掃碼進行實名認證</translation>
    </message>
    <message id="CallUs">
        <source>CallUs</source>
        <translation>客服電話：</translation>
    </message>
    <message id="Network detection tool">
        <source>Network detection tool</source>
        <translation>網路檢測工具</translation>
    </message>
    <message id="VersionUpdate">
        <source>VersionUpdate</source>
        <translation>版本更新</translation>
    </message>
    <message id="Update">
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message id="NoNewPackage">
        <source>NoNewPackage</source>
        <translation>已是最新版本</translation>
    </message>
    <message id="Download progress">
        <source>Download progress</source>
        <translation>下載進度</translation>
    </message>
    <message id="The download is complete">
        <source>The download is complete</source>
        <translation>下載完成</translation>
    </message>
    <message id="Start the installation">
        <source>Start the installation</source>
        <translation>開始安裝</translation>
    </message>
    <message id="UpdateDownloadFailed">
        <source>UpdateDownloadFailed</source>
        <translation>更新下載失敗，請稍後重試</translation>
    </message>
    <message id="UpdateVerifyFailed">
        <source>UpdateVerifyFailed</source>
        <translation>下載的更新未通過校驗，已刪除</translation>
    </message>
    <message id="UpdateNoInstaller">
        <source>UpdateNoInstaller</source>
        <translation>此電腦上沒有可安裝此更新的程式。已校驗的安裝包保存在：</translation>
    </message>
    <message id="UpdateUntrusted">
        <source>UpdateUntrusted</source>
        <translation>無法確認更新來源，未安裝</translation>
    </message>
    <message id="MeetingSet">
        <source>MeetingSet</source>
        <translation>會議設定</translation>
    </message>
    <message id="CheckUpdate">
        <source>CheckUpdate</source>
        <translation>檢查更新</translation>
    </message>
    <message id="Feedback">
        <source>Feedback</source>
        <translation>意見回饋</translation>
    </message>
    <message id="FAQ">
        <source>FAQ</source>
        <translation>常見問題</translation>
    </message>
    <message id="Network detection">
        <source>Network detection</source>
        <translation>網路偵測</translation>
    </message>
    <message id="ProxySetting">
        <source>ProxySetting</source>
        <translation>使用代理</translation>
    </message>
    <message id="detect">
        <source>detect</source>
        <translation>偵測</translation>
    </message>
    <message id="HttpProxyUrl">
        <source>HttpProxyUrl</source>
        <translation>代理位址</translation>
    </message>
    <message id="HttpProxyPort">
        <source>HttpProxyPort</source>
        <translation>連接埠</translation>
    </message>
    <message id="HttpProxyUsername">
        <source>HttpProxyUsername</source>
        <translation>使用者名稱</translation>
    </message>
    <message id="HttpProxyPassword">
        <source>HttpProxyPassword</source>
        <translation>密碼</translation>
    </message>
    <message id="ProxySaveSet">
        <source>ProxySaveSet</source>
        <translation>儲存</translation>
    </message>
    <message id="ProxyCancleSet">
        <source>ProxyCancleSet</source>
        <translation>取消</translation>
    </message>
    <message id="ProxyUrlEmpty">
        <source>ProxyUrlEmpty</source>
        <translation>請輸入代理位址</translation>
    </message>
    <message id="ProxyPortInvalid">
        <source>ProxyPortInvalid</source>
        <translation>請輸入1到65535之間的連接埠</translation>
    </message>
    <message id="ProxySuccess">
        <source>ProxySuccess</source>
        <translation>可以透過代理存取服務</translation>
    </message>
    <message id="ProxyAuthFailed">
        <source>ProxyAuthFailed</source>
        <translation>無法透過代理存取服務</translation>
    </message>
    <message id="ProxySaveSuccess">
        <source>ProxySaveSuccess</source>
        <translation>代理已儲存</translation>
    </message>
    <message id="ProxySaveFailed">
        <source>ProxySaveFailed</source>
        <translation>代理儲存失敗</translation>
    </message>
    <message id="ProxySavedClientOnly">
        <source>ProxySavedClientOnly</source>
        <translation>已儲存：本用戶端使用該代理，但無法變更系統代理</translation>
    </message>
    <message id="LN_feedback">
        <source>LN_feedback</source>
        <translation>請輸入您的意見</translation>
    </message>
    <message id="Start detection">
        <source>Start detection</source>
        <translation>開始檢測</translation>
    </message>
    <message id="Detect again">
        <source>Detect again</source>
        <translation>重新檢測</translation>
    </message>
    <message id="You can use this tool to check your network status when you encounter freezes or delays in the meeting">
        <source>You can use this tool to check your network status when you encounter freezes or delays in the meeting</source>
        <translation>當您在會議中遇到卡頓或延遲時，可以使用此工具檢測網路狀況</translation>
    </message>
    <message id="Detecting, the whole process">
        <source>Detecting, the whole process</source>
        <translation>正在檢測，整個過程約需1分鐘</translation>
    </message>
    <message id="Network information">
        <source>Network information</source>
        <translation>網路資訊</translation>
    </message>
    <message id="Connectivity">
        <source>Connectivity</source>
        <translation>連通性</translation>
    </message>
    <message id="Network name">
        <source>Network name</source>
        <translation>網路名稱</translation>
    </message>
    <message id="LAN IP">
        <source>LAN IP</source>
        <translation>區域網路IP</translation>
    </message>
    <message id="WAN IP">
        <source>WAN IP</source>
        <translation>公網IP</translation>
    </message>
    <message id="Account management service">
        <source>Account management service</source>
        <translation>帳號管理服務</translation>
    </message>
    <message id="Conference service">
        <source>Conference service</source>
        <translation>會議服務</translation>
    </message>
    <message id="Conference management service">
        <source>Conference management service</source>
        <translation>會議管理服務</translation>
    </message>
    <message id="Instant messaging service">
        <source>Instant messaging service</source>
        <translation>即時通訊服務</translation>
    </message>
    <message id="Client application service">
        <source>Client application service</source>
        <translation>客戶端應用服務</translation>
    </message>
    <message id="Timeout">
        <source>Timeout</source>
        <translation>逾時</translation>
    </message>
    <message id="Wired connection">
        <source>Wired connection</source>
        <translation>有線連接</translation>
    </message>
    <message id="Meet">
        <source>Meet</source>
        <translation>會議</translation>
    </message>
    <message id="AddressBook">
        <source>AddressBook</source>
        <translation>通訊錄</translation>
    </message>
    <message id="ScheduleMeeting">
        <source>ScheduleMeeting</source>
        <translation>預約會議</translation>
    </message>
    <message id="File">
        <source>File</source>
        <translation>檔案</translation>
    </message>
    <message id="Setting">
        <source>Setting</source>
        <translation>設定</translation>
    </message>
    <message id="PageServerError">
        <source>PageServerError</source>
        <translation>服務暫時無法提供此頁面（錯誤 %1），請稍後重試。</translation>
    </message>
    <message id="PageCannotShow">
        <source>PageCannotShow</source>
        <translation>此頁面無法在這裡顯示。</translation>
    </message>
    <message id="PageCannotShowHint">
        <source>PageCannotShowHint</source>
        <translation>點擊此處返回</translation>
    </message>
    <message id="TR_Loading...">
        <source>TR_Loading...</source>
        <translation>載入中…</translation>
    </message>
    <message id="The pages could not be loaded. Please reinstall the application.">
        <source>The pages could not be loaded. Please reinstall the application.</source>
        <translation>頁面無法載入，請重新安裝應用程式。</translation>
    </message>
    <message id="ChangePassword">
        <source>ChangePassword</source>
        <translation>修改密碼</translation>
    </message>
    <message id="ChangeName">
        <source>ChangeName</source>
        <translation>修改名稱</translation>
    </message>
    <message id="Logout">
        <source>Logout</source>
        <translation>登出</translation>
    </message>
    <message id="Poor network environment, please switch network">
        <source>Poor network environment, please switch network</source>
        <translation>網路環境較差，請切換網路</translation>
    </message>
    <message id="ok">
        <source>ok</source>
        <translation>確定</translation>
    </message>
    <message id="AboutUs">
        <source>AboutUs</source>
        <translation>關於</translation>
    </message>
    <message id="Version">
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message id="Privacy Policy">
        <source>Privacy Policy</source>
        <translation>隱私政策</translation>
    </message>
    <message id="User Agreement">
        <source>User Agreement</source>
        <translation>用戶協議</translation>
    </message>
    <message id="PrivacyUrl">
        <source>PrivacyUrl</source>
        <translation>/agreement/privacy.html</translation>
    </message>
    <message id="TermsUrl">
        <source>TermsUrl</source>
        <translation>/agreement/terms.html</translation>
    </message>
    <message id="Reject">
        <source>Reject</source>
        <translation>拒絕</translation>
    </message>
    <message id="Accept">
        <source>Accept</source>
        <translation>接聽</translation>
    </message>
    <message id="The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended">
        <source>The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended</source>
        <translation>網路異常，可能影響入會響鈴等功能，建議重新登入</translation>
    </message>
    <message id="[MultiMediaPause_title">
        <source>[MultiMediaPause_title</source>
        <translation>您的音視訊服務已被管理員暫停，請重新登入</translation>
    </message>
    <message id="MultiMediaPause_InMeeting_title">
        <source>MultiMediaPause_InMeeting_title</source>
        <translation>您的音視訊服務已被管理員暫停，即將登出</translation>
    </message>
    <message id="AccountDeleted">
        <source>AccountDeleted</source>
        <translation>該帳號已被註銷</translation>
    </message>
    <message id="EndedByHost">
        <source>EndedByHost</source>
        <translation>會議已被主持人結束</translation>
    </message>
    <message id="RemoveByHost">
        <source>RemoveByHost</source>
        <translation>您已被主持人移出會議</translation>
    </message>
    <message id="The meeting is crowded during peak hours, please try again later">
        <source>The meeting is crowded during peak hours, please try again later</source>
        <translation>目前為會議高峰期，請稍後再試</translation>
    </message>
    <message id="You don’t have enough space to use the live recording function">
        <source>You don’t have enough space to use the live recording function</source>
        <translation>您的儲存空間不足，無法使用直播錄製功能</translation>
    </message>
    <message id="If you want to keep this meeting open, please assign another Host before you click Leave Meeting.">
        <source>If you want to keep this meeting open, please assign another Host before you click Leave Meeting.</source>
        <translation>如果您想讓會議繼續進行，請在離開會議前指定其他主持人。</translation>
    </message>
    <message id="Do you want to leave this meeting?">
        <source>Do you want to leave this meeting?</source>
        <translation>您確定要離開會議嗎？</translation>
    </message>
    <message id="Please enter the meeting password">
        <source>Please enter the meeting password</source>
        <translation>請輸入會議密碼</translation>
    </message>
    <message id="Password error!">
        <source>Password error!</source>
        <translation>密碼錯誤！</translation>
    </message>
    <message id="The meeting was ended by the host">
        <source>The meeting was ended by the host</source>
        <translation>主持人已結束會議</translation>
    </message>
    <message id="The host allows only members of the enterprise to join the meeting">
        <source>The host allows only members of the enterprise to join the meeting</source>
        <translation>主持人僅允許本企業成員加入會議</translation>
    </message>
    <message id="Meeting information">
        <source>Meeting information</source>
        <translation>會議資訊</translation>
    </message>
    <message id="Meeting ID">
        <source>Meeting ID</source>
        <translation>會議號</translation>
    </message>
    <message id="Premeeting Setting">
        <source>Premeeting Setting</source>
        <translation>會前設置</translation>
    </message>
    <message id="LN_Add watermark">
        <source>LN_Add watermark</source>
        <translation>添加水印</translation>
    </message>
    <message id="LN_Embed watermarks in videos and shared frames after entering the meeting">
        <source>LN_Embed watermarks in videos and shared frames after entering the meeting</source>
        <translation>入會後在視頻和共享畫面中嵌入水印</translation>
    </message>
    <message id="Automatically turn on cloud recording">
        <source>Automatically turn on cloud recording</source>
        <translation>自動開啟雲錄製</translation>
    </message>
    <message id="After entering the meeting, cloud recording is enabled by default">
        <source>After entering the meeting, cloud recording is enabled by default</source>
        <translation>入會後默認開啟雲錄製</translation>
    </message>
    <message id="Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with &#x27;Privacy&#x27;.">
        <source>Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with 'Privacy'.</source>
        <translation>轉寫和智能錄製均需獲取您的會議音視頻信息，我們將依據《隱私政策》保護您的個人信息。</translation>
    </message>
    <message id="&#x27;Privacy&#x27;">
        <source>'Privacy'</source>
        <translation>《隱私政策》</translation>
    </message>
    <message id="Check-in">
        <source>Check-in</source>
        <translation>簽到</translation>
    </message>
    <message id="Check-in—M">
        <source>Check-in—M</source>
        <translation>分</translation>
    </message>
    <message id="Check-in—S">
        <source>Check-in—S</source>
        <translation>秒</translation>
    </message>
    <message id="Please complete the meeting sign-in within the validity period">
        <source>Please complete the meeting sign-in within the validity period</source>
        <translation>請在有效時間內完成會議簽到</translation>
    </message>
    <message id="The host needs you to sign in for the meeting">
        <source>The host needs you to sign in for the meeting</source>
        <translation>主持人需要您進行會議簽到</translation>
    </message>
    <message id="Check-in completed">
        <source>Check-in completed</source>
        <translation>簽到成功</translation>
    </message>
    <message id="Check-in failed">
        <source>Check-in failed</source>
        <translation>簽到失敗</translation>
    </message>
    <message id="There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!">
        <source>There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!</source>
        <translation>您的會議中可能有來自風險地區的用戶，請確認其身份，保護好您的財產。如遇網絡詐騙，請盡快撥打110報警！</translation>
    </message>
    <message id="Free to use cloud recording">
        <source>Free to use cloud recording</source>
        <translation>免費使用雲錄製</translation>
    </message>
    <message id="Local recording has started, and you can bind a merrow account to use the cloud recording for free">
        <source>Local recording has started, and you can bind a merrow account to use the cloud recording for free</source>
        <translation>本地錄製已開始，綁定雲盤賬號即可免費使用雲錄製</translation>
    </message>
    <message id="Bind now">
        <source>Bind now</source>
        <translation>立即綁定</translation>
    </message>
    <message id="Do not bind">
        <source>Do not bind</source>
        <translation>暫不綁定</translation>
    </message>
    <message id="Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?">
        <source>Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?</source>
        <translation>是否同意授權AI會議助手使用會議音頻、參會人及會議相關數據信息，為您提供智能問答服務？</translation>
    </message>
    <message id="termsAndPolicyText">
        <source>termsAndPolicyText</source>
        <translation>我已閱讀並同意《隱私政策》和《服務協議》</translation>
    </message>
    <message id="policyText">
        <source>policyText</source>
        <translation>《隱私政策》</translation>
    </message>
    <message id="termsText">
        <source>termsText</source>
        <translation>《服務協議》</translation>
    </message>
    <message id="Open trial account">
        <source>Open trial account</source>
        <translation>開通試用帳號</translation>
    </message>
    <message id="You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing">
        <source>You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing</source>
        <translation>您尚未同意隱私協議和服務協議，請勾選後繼續</translation>
    </message>
    <message id="Close">
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message id="Password">
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message id="Agree">
        <source>Agree</source>
        <translation>同意</translation>
    </message>
    <message id="Appointment_title">
        <source>Appointment_title</source>
        <translation>會議尚未開始，是否提前開始？</translation>
    </message>
    <message id="EarlyStart">
        <source>EarlyStart</source>
        <translation>提前開始</translation>
    </message>
    <message id="meetingNoStart">
        <source>meetingNoStart</source>
        <translation>會議尚未開始</translation>
    </message>
    <message id="linkMeetingEnded">
        <source>linkMeetingEnded</source>
        <translation>會議已結束</translation>
    </message>
    <message id="You are already in this meeting">
        <source>You are already in this meeting</source>
        <translation>您已在該會議中</translation>
    </message>
    <message id="You are in another meeting">
        <source>You are in another meeting</source>
        <translation>您正在其他會議中，是否離開並加入此會議？</translation>
    </message>
    <message id="NO">
        <source>NO</source>
        <translation>否</translation>
    </message>
    <message id="yes">
        <source>yes</source>
        <translation>是</translation>
    </message>
    <message id="Transcribing">
        <source>Transcribing</source>
        <translation>轉寫中</translation>
    </message>
    <message id="During file download, you can view it in the download folder after the download is complete">
        <source>During file download, you can view it in the download folder after the download is complete</source>
        <translation>檔案下載中，下載完成後可在下載資料夾中查看</translation>
    </message>
    <message id="Download completed">
        <source>Download completed</source>
        <translation>下載完成</translation>
    </message>
    <message id="Binding successful">
        <source>Binding successful</source>
        <translation>綁定成功</translation>
    </message>
    <message id="save success">
        <source>save success</source>
        <translation>儲存成功</translation>
    </message>
    <message id="The host has enabled real-time transcription">
        <source>The host has enabled real-time transcription</source>
        <translation>主持人已開啟即時轉寫</translation>
    </message>
    <message id="ReConnFail">
        <source>ReConnFail</source>
        <translation>重新連線失敗</translation>
    </message>
    <message id="MeetingSessionError">
        <source>MeetingSessionError</source>
        <translation>會議工作階段錯誤</translation>
    </message>
    <message id="MeetingEnded">
        <source>MeetingEnded</source>
        <translation>會議已結束</translation>
    </message>
    <message id="MeetingUnStart">
        <source>MeetingUnStart</source>
        <translation>會議未開始</translation>
    </message>
    <message id="MeetingNotExist">
        <source>MeetingNotExist</source>
        <translation>會議不存在</translation>
    </message>
    <message id="MeetingLocked">
        <source>MeetingLocked</source>
        <translation>會議已鎖定</translation>
    </message>
    <message id="MMRError">
        <source>MMRError</source>
        <translation>會議伺服器錯誤</translation>
    </message>
    <message id="MeetingUserMoreThanLimit1">
        <source>MeetingUserMoreThanLimit1</source>
        <translation>會議人數已滿</translation>
    </message>
    <message id="Please input your question">
        <source>Please input your question</source>
        <translation>請輸入您的問題</translation>
    </message>
    <message id="FeedbackSuccess">
        <source>FeedbackSuccess</source>
        <translation>感謝您的回饋</translation>
    </message>
    <message id="Failed to send your feedback. Please try again later.">
        <source>Failed to send your feedback. Please try again later.</source>
        <translation>回饋傳送失敗，請稍後重試。</translation>
    </message>
    <message id="Change name">
        <source>Change name</source>
        <translation>修改名稱</translation>
    </message>
    <message id="Save">
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message id="Reset password">
        <source>Reset password</source>
        <translation>重設密碼</translation>
    </message>
    <message id="UserID">
        <source>UserID</source>
        <translation>用戶ID：%@</translation>
    </message>
    <message id="TrialAccount">
        <source>TrialAccount</source>
        <translation>體驗帳號</translation>
    </message>
    <message id="PaymentAccount">
        <source>PaymentAccount</source>
        <translation>付費帳號</translation>
    </message>
    <message id="IsSureLogout">
        <source>IsSureLogout</source>
        <translation>確定要登出嗎？</translation>
    </message>
    <message id="Confirm">
        <source>Confirm</source>
        <translation>確定</translation>
    </message>
    <message id="changeName">
        <source>changeName</source>
        <translation>修改名稱</translation>
    </message>
    <message id="Name">
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message id="onceYTo7">
        <source>onceYTo7</source>
        <translation>最多20個字母、數字或漢字</translation>
    </message>
    <message id="Back">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="Subtitle settings">
        <source>Subtitle settings</source>
        <translation>字幕設定</translation>
    </message>
    <message id="Real-time transcription has ended">
        <source>Real-time transcription has ended</source>
        <translation>即時轉寫已結束</translation>
    </message>
    <message id="LN_Subtitles are not turned on">
        <source>LN_Subtitles are not turned on</source>
        <translation>字幕未開啟</translation>
    </message>
    <message id="LN_Listening">
        <source>LN_Listening</source>
        <translation>正在聆聽</translation>
    </message>
    <message id="LN_Real-time subtitles">
        <source>LN_Real-time subtitles</source>
        <translation>即時字幕</translation>
    </message>
    <message id="LN_Subtitles have been disabled by the host">
        <source>LN_Subtitles have been disabled by the host</source>
        <translation>主持人已關閉字幕</translation>
    </message>
    <message id="Real time subtitles">
        <source>Real time subtitles</source>
        <translation>即時字幕</translation>
    </message>
    <message id="Font size">
        <source>Font size</source>
        <translation>字號</translation>
    </message>
    <message id="Font color">
        <source>Font color</source>
        <translation>字體顏色</translation>
    </message>
    <message id="Font position">
        <source>Font position</source>
        <translation>字幕位置</translation>
    </message>
    <message id="Large">
        <source>Large</source>
        <translation>大</translation>
    </message>
    <message id="Medium">
        <source>Medium</source>
        <translation>中</translation>
    </message>
    <message id="Small">
        <source>Small</source>
        <translation>小</translation>
    </message>
    <message id="Bottom">
        <source>Bottom</source>
        <translation>底部</translation>
    </message>
    <message id="Top">
        <source>Top</source>
        <translation>頂部</translation>
    </message>
    <message id="Start transcribing">
        <source>Start transcribing</source>
        <translation>開始轉寫</translation>
    </message>
    <message id="Export">
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message id="Mac does not support this feature, please transfer the host">
        <source>Mac does not support this feature, please transfer the host</source>
        <translation>本客戶端暫不支援此功能，請轉移主持人</translation>
    </message>
    <message id="Export failed">
        <source>Export failed</source>
        <translation>匯出失敗</translation>
    </message>
    <message id="After the meeting, you can view the transcribed file in the meeting details">
        <source>After the meeting, you can view the transcribed file in the meeting details</source>
        <translation>會議結束後，可在會議詳情中查看轉寫檔案</translation>
    </message>
</context>
</TS>
