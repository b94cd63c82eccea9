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
    <message id="Start_logo_img">
        <source>Start_logo_img</source>
        <translation>start_logo</translation>
    </message>
    <message id="Network error，please try again.">
        <source>Network error，please try again.</source>
        <translation>網路錯誤，請重試。</translation>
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
    <message id="LN_fail_LoadedAgain">
        <source>LN_fail_LoadedAgain</source>
        <translation>登入失敗，請重新登入</translation>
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
    <message id="Password error!">
        <source>Password error!</source>
        <translation>密碼錯誤！</translation>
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
    <message id="Binding successful">
        <source>Binding successful</source>
        <translation>綁定成功</translation>
    </message>
    <message id="Check-in completed">
        <source>Check-in completed</source>
        <translation>簽到成功</translation>
    </message>
    <message id="Check-in failed">
        <source>Check-in failed</source>
        <translation>簽到失敗</translation>
    </message>
    <message id="save success">
        <source>save success</source>
        <translation>儲存成功</translation>
    </message>
    <message id="The host has enabled real-time transcription">
        <source>The host has enabled real-time transcription</source>
        <translation>主持人已開啟即時轉寫</translation>
    </message>
    <message id="RemoveByHost">
        <source>RemoveByHost</source>
        <translation>您已被主持人移出會議</translation>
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
</context>
</TS>
