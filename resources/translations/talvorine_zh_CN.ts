<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="InputMobile">
        <source>InputMobile</source>
        <translation>请输入手机号</translation>
    </message>
    <message id="InputPwd">
        <source>InputPwd</source>
        <translation>请输入密码</translation>
    </message>
    <message id="ForgetPwd">
        <source>ForgetPwd</source>
        <translation>忘记密码</translation>
    </message>
    <message id="PlaceInputPassword">
        <source>PlaceInputPassword</source>
        <translation>请输入新密码</translation>
    </message>
    <message id="PlaceInputVCode">
        <source>PlaceInputVCode</source>
        <translation>请输入验证码</translation>
    </message>
    <message id="SendVCode">
        <source>SendVCode</source>
        <translation>获取验证码</translation>
    </message>
    <message id="Sending">
        <source>Sending</source>
        <translation>发送中…</translation>
    </message>
    <message id="ReSendStr">
        <source>ReSendStr</source>
        <translation>重新发送</translation>
    </message>
    <message id="ReSend">
        <source>ReSend</source>
        <translation>%ds后重发</translation>
    </message>
    <message id="Remember account and password">
        <source>Remember account and password</source>
        <translation>记住账号和密码</translation>
    </message>
    <message id="Login">
        <source>Login</source>
        <translation>登录</translation>
    </message>
    <message id="Sign Up">
        <source>Sign Up</source>
        <translation>注册</translation>
    </message>
    <message id="VCodeLogin">
        <source>VCodeLogin</source>
        <translation>验证码登录</translation>
    </message>
    <message id="LN_Join_meeting_39867">
        <source>LN_Join_meeting_39867</source>
        <translation>加入会议</translation>
    </message>
    <message id="Cancel login">
        <source>Cancel login</source>
        <translation>取消登录</translation>
    </message>
    <message id="LN_First_Change_Pwd">
        <source>LN_First_Change_Pwd</source>
        <translation>为了您的账号安全，请立即修改密码。</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>确定</translation>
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
        <translation>网络错误，请重试。</translation>
    </message>
    <message id="NetworkExceptionPleaseCheck">
        <source>NetworkExceptionPleaseCheck</source>
        <translation>网络异常，请检查代理设置</translation>
    </message>
    <message id="ProxyCredentialsRefused">
        <source>ProxyCredentialsRefused</source>
        <translation>代理服务器拒绝了用户名或密码，请检查代理设置</translation>
    </message>
    <message id="ProxyCredentialsMissing">
        <source>ProxyCredentialsMissing</source>
        <translation>代理服务器需要用户名和密码，请在代理设置中填写</translation>
    </message>
    <message id="Warning">
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message id="LimitUser">
        <source>LimitUser</source>
        <translation>您的免费会议时长已用完，请升级套餐后继续使用。</translation>
    </message>
    <message id="Ok">
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message id="CanMeetingCount%d">
        <source>CanMeetingCount%d</source>
        <translation>剩余会议时长%d分钟</translation>
    </message>
    <message id="UserOnlineTitle">
        <source>UserOnlineTitle</source>
        <translation>账号已在别处登录</translation>
    </message>
    <message id="UserOnlineText">
        <source>UserOnlineText</source>
        <translation>该账号已在其他设备登录。是否在此登录并让其他设备下线？</translation>
    </message>
    <message id="UserOnlineConfirm">
        <source>UserOnlineConfirm</source>
        <translation>在此登录</translation>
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
        <translation>开始直播</translation>
    </message>
    <message id="LN_Optimize_Screen_Share_123974">
        <source>LN_Optimize_Screen_Share_123974</source>
        <translation>针对视频剪辑进行优化</translation>
    </message>
    <message id="LN_Msg_Learn_More_33477">
        <source>LN_Msg_Learn_More_33477</source>
        <translation>了解更多</translation>
    </message>
    <message id="End Meeting">
        <source>End Meeting</source>
        <translation>结束会议</translation>
    </message>
    <message id="End">
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message id="Leave Meeting">
        <source>Leave Meeting</source>
        <translation>离开会议</translation>
    </message>
    <message id="Leave">
        <source>Leave</source>
        <translation>离开</translation>
    </message>
    <message id="Participants">
        <source>Participants</source>
        <translation>参会者</translation>
    </message>
    <message id="MeetingControl">
        <source>MeetingControl</source>
        <translation>会议控制</translation>
    </message>
    <message id="Your internet connection is unstable">
        <source>Your internet connection is unstable</source>
        <translation>您的网络连接不稳定</translation>
    </message>
    <message id="AppName">
        <source>AppName</source>
        <translation>Talvorine</translation>
    </message>
    <message id="Participant ID">
        <source>Participant ID</source>
        <translation>参会者ID</translation>
    </message>
    <message id="The host disables screen sharing">
        <source>The host disables screen sharing</source>
        <translation>主持人已禁止共享屏幕</translation>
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
        <translation>您没有直播权限</translation>
    </message>
    <message id="Hint">
        <source>Hint</source>
        <translation>提示</translation>
    </message>
    <message id="LN_fail_LoadedAgain">
        <source>LN_fail_LoadedAgain</source>
        <translation>登录失败，请重新登录</translation>
    </message>
    <message id="The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting">
        <source>The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting</source>
        <translation>账号信息已过期，部分功能无法使用。为正常使用，请在会议结束后重新登录</translation>
    </message>
    <message id="MeetingLockedByHost">
        <source>MeetingLockedByHost</source>
        <translation>主持人已锁定会议</translation>
    </message>
    <message id="Unlock Meeting">
        <source>Unlock Meeting</source>
        <translation>解锁会议</translation>
    </message>
    <message id="zuvaze_cannotUnMute_hint">
        <source>zuvaze_cannotUnMute_hint</source>
        <translation>主持人不允许您解除静音</translation>
    </message>
    <message id="Open live successfully">
        <source>Open live successfully</source>
        <translation>直播已开启</translation>
    </message>
    <message id="Failed to start live broadcast">
        <source>Failed to start live broadcast</source>
        <translation>开启直播失败</translation>
    </message>
    <message id="Live time not arrived">
        <source>Live time not arrived</source>
        <translation>直播时间未到</translation>
    </message>
    <message id="LoginExCode">
        <source>LoginExCode</source>
        <translation>登录异常码</translation>
    </message>
    <message id="OtherDeviceLoginedOrOffline">
        <source>OtherDeviceLoginedOrOffline</source>
        <translation>您的账号已在其他设备登录或已离线</translation>
    </message>
    <message id="AuthFailed">
        <source>AuthFailed</source>
        <translation>会议服务授权失败（%1）</translation>
    </message>
    <message id="VersionInfo">
        <source>VersionInfo</source>
        <translation>版本 %1</translation>
    </message>
    <message id="LN_Http_proxy_1001">
        <source>LN_Http_proxy_1001</source>
        <translation>网络异常，请检查网络或代理设置</translation>
    </message>
    <message id="MobileFormatError">
        <source>MobileFormatError</source>
        <translation>请输入正确的手机号</translation>
    </message>
    <message id="LoginFailed">
        <source>LoginFailed</source>
        <translation>登录失败</translation>
    </message>
    <message id="Wrong user account or password, Please re-enter">
        <source>Wrong user account or password, Please re-enter</source>
        <translation>账号或密码错误，请重新输入</translation>
    </message>
    <message id="You haven&#x27;t logged in to the device for a long time, please use the verification code to log in">
        <source>You haven't logged in to the device for a long time, please use the verification code to log in</source>
        <translation>您长时间未在此设备登录，请使用验证码登录</translation>
    </message>
    <message id="VCodeSendSuccess">
        <source>VCodeSendSuccess</source>
        <translation>验证码已发送</translation>
    </message>
    <message id="VCodeSendFailed">
        <source>VCodeSendFailed</source>
        <translation>验证码发送失败</translation>
    </message>
    <message id="PwdLogin">
        <source>PwdLogin</source>
        <translation>密码登录</translation>
    </message>
    <message id="NoticeClassified">
        <source>NoticeClassified</source>
        <translation>请勿传输、存储或处理标有“绝密”“机密”“秘密”的涉密文件。</translation>
    </message>
    <message id="AgreeTermsAndPolicy">
        <source>AgreeTermsAndPolicy</source>
        <translation>我已阅读并同意服务条款和隐私政策</translation>
    </message>
    <message id="PrivacyAgreementTips">
        <source>PrivacyAgreementTips</source>
        <translation>登录前请阅读并同意服务条款和隐私政策。</translation>
    </message>
    <message id="AgreeAndLogin">
        <source>AgreeAndLogin</source>
        <translation>同意并登录</translation>
    </message>
    <message id="Cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="Sign In">
        <source>Sign In</source>
        <translation>登录</translation>
    </message>
    <message id="Entrance_Check_title">
        <source>Entrance_Check_title</source>
        <translation>入会验证</translation>
    </message>
    <message id="Next">
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message id="ErrorCode10504">
        <source>ErrorCode10504</source>
        <translation>请先获取该手机号的验证码</translation>
    </message>
    <message id="ForbidRegister">
        <source>ForbidRegister</source>
        <translation>您所在的地区无法注册Talvorine账号
请联系客服开通企业账号</translation>
    </message>
    <message id="Please enter the verification code">
        <source>Please enter the verification code</source>
        <translation>请输入图中的字符</translation>
    </message>
    <message id="Verification code error">
        <source>Verification code error</source>
        <translation>图形验证码错误</translation>
    </message>
    <message id="RegUser">
        <source>RegUser</source>
        <translation>注册</translation>
    </message>
    <message id="RegisterVerify">
        <source>RegisterVerify</source>
        <translation>注册并登录</translation>
    </message>
    <message id="Submit">
        <source>Submit</source>
        <translation>提交</translation>
    </message>
    <message id="PwdRole">
        <source>PwdRole</source>
        <translation>8-20位，至少包含大写字母、小写字母、数字、符号中的三种</translation>
    </message>
    <message id="PwdResetSuccess">
        <source>PwdResetSuccess</source>
        <translation>密码修改成功</translation>
    </message>
    <message id="Be wary of strangers who ask you to share your screen, check each other's identity before continuing, avoid being cheated, in case of fraud, please call 110 for the first time!">
        <source>Be wary of strangers who ask you to share your screen, check each other's identity before continuing, avoid being cheated, in case of fraud, please call 110 for the first time!</source>
        <translation>谨防陌生人要求您共享屏幕，继续前请核实对方身份，谨防受骗，如遇诈骗请第一时间拨打110！</translation>
    </message>
    <message id="Please complete real-name authentication first">
        <source>Please complete real-name authentication first</source>
        <translation>请先完成实名认证</translation>
    </message>
    <message id="Scan the code to download the Narel app">
        <source>Scan the code to download the Narel app</source>
        <translation>扫码下载Talvorine App</translation>
    </message>
    <message id="Use the app to scan the code for real-name authentication">
        <source>Use the app to scan the code for real-name authentication</source>
        <translation>使用App扫码进行实名认证</translation>
    </message>
    <message id="CallUs">
        <source>CallUs</source>
        <translation>客服电话：</translation>
    </message>
    <message id="Network detection tool">
        <source>Network detection tool</source>
        <translation>网络检测工具</translation>
    </message>
    <message id="Start detection">
        <source>Start detection</source>
        <translation>开始检测</translation>
    </message>
    <message id="Detect again">
        <source>Detect again</source>
        <translation>重新检测</translation>
    </message>
    <message id="You can use this tool to check your network status when you encounter freezes or delays in the meeting">
        <source>You can use this tool to check your network status when you encounter freezes or delays in the meeting</source>
        <translation>当您在会议中遇到卡顿或延迟时，可以使用此工具检测网络状况</translation>
    </message>
    <message id="Detecting, the whole process">
        <source>Detecting, the whole process</source>
        <translation>正在检测，整个过程约需1分钟</translation>
    </message>
    <message id="Network information">
        <source>Network information</source>
        <translation>网络信息</translation>
    </message>
    <message id="Connectivity">
        <source>Connectivity</source>
        <translation>连通性</translation>
    </message>
    <message id="Network name">
        <source>Network name</source>
        <translation>网络名称</translation>
    </message>
    <message id="LAN IP">
        <source>LAN IP</source>
        <translation>局域网IP</translation>
    </message>
    <message id="WAN IP">
        <source>WAN IP</source>
        <translation>公网IP</translation>
    </message>
    <message id="Account management service">
        <source>Account management service</source>
        <translation>账号管理服务</translation>
    </message>
    <message id="Conference service">
        <source>Conference service</source>
        <translation>会议服务</translation>
    </message>
    <message id="Conference management service">
        <source>Conference management service</source>
        <translation>会议管理服务</translation>
    </message>
    <message id="Instant messaging service">
        <source>Instant messaging service</source>
        <translation>即时通讯服务</translation>
    </message>
    <message id="Client application service">
        <source>Client application service</source>
        <translation>客户端应用服务</translation>
    </message>
    <message id="Timeout">
        <source>Timeout</source>
        <translation>超时</translation>
    </message>
    <message id="Wired connection">
        <source>Wired connection</source>
        <translation>有线连接</translation>
    </message>
    <message id="AboutUs">
        <source>AboutUs</source>
        <translation>关于</translation>
    </message>
    <message id="Version">
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message id="Privacy Policy">
        <source>Privacy Policy</source>
        <translation>隐私政策</translation>
    </message>
    <message id="User Agreement">
        <source>User Agreement</source>
        <translation>用户协议</translation>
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
        <translation>会议尚未开始，是否提前开始？</translation>
    </message>
    <message id="EarlyStart">
        <source>EarlyStart</source>
        <translation>提前开始</translation>
    </message>
    <message id="meetingNoStart">
        <source>meetingNoStart</source>
        <translation>会议尚未开始</translation>
    </message>
    <message id="Password error!">
        <source>Password error!</source>
        <translation>密码错误！</translation>
    </message>
    <message id="linkMeetingEnded">
        <source>linkMeetingEnded</source>
        <translation>会议已结束</translation>
    </message>
    <message id="You are already in this meeting">
        <source>You are already in this meeting</source>
        <translation>您已在该会议中</translation>
    </message>
    <message id="You are in another meeting">
        <source>You are in another meeting</source>
        <translation>您正在其他会议中，是否离开并加入此会议？</translation>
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
        <translation>转写中</translation>
    </message>
    <message id="Binding successful">
        <source>Binding successful</source>
        <translation>绑定成功</translation>
    </message>
    <message id="Check-in completed">
        <source>Check-in completed</source>
        <translation>签到成功</translation>
    </message>
    <message id="Check-in failed">
        <source>Check-in failed</source>
        <translation>签到失败</translation>
    </message>
    <message id="save success">
        <source>save success</source>
        <translation>保存成功</translation>
    </message>
    <message id="The host has enabled real-time transcription">
        <source>The host has enabled real-time transcription</source>
        <translation>主持人已开启实时转写</translation>
    </message>
    <message id="RemoveByHost">
        <source>RemoveByHost</source>
        <translation>您已被主持人移出会议</translation>
    </message>
    <message id="ReConnFail">
        <source>ReConnFail</source>
        <translation>重连失败</translation>
    </message>
    <message id="MeetingSessionError">
        <source>MeetingSessionError</source>
        <translation>会议会话错误</translation>
    </message>
    <message id="MeetingEnded">
        <source>MeetingEnded</source>
        <translation>会议已结束</translation>
    </message>
    <message id="MeetingUnStart">
        <source>MeetingUnStart</source>
        <translation>会议未开始</translation>
    </message>
    <message id="MeetingNotExist">
        <source>MeetingNotExist</source>
        <translation>会议不存在</translation>
    </message>
    <message id="MeetingLocked">
        <source>MeetingLocked</source>
        <translation>会议已锁定</translation>
    </message>
    <message id="MMRError">
        <source>MMRError</source>
        <translation>会议服务器错误</translation>
    </message>
    <message id="MeetingUserMoreThanLimit1">
        <source>MeetingUserMoreThanLimit1</source>
        <translation>会议人数已满</translation>
    </message>
    <message id="Please input your question">
        <source>Please input your question</source>
        <translation>请输入您的问题</translation>
    </message>
    <message id="FeedbackSuccess">
        <source>FeedbackSuccess</source>
        <translation>感谢您的反馈</translation>
    </message>
    <message id="Failed to send your feedback. Please try again later.">
        <source>Failed to send your feedback. Please try again later.</source>
        <translation>反馈发送失败，请稍后重试。</translation>
    </message>
    <message id="Change name">
        <source>Change name</source>
        <translation>修改名称</translation>
    </message>
    <message id="Save">
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message id="Reset password">
        <source>Reset password</source>
        <translation>重置密码</translation>
    </message>
    <message id="Back">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="Subtitle settings">
        <source>Subtitle settings</source>
        <translation>字幕设置</translation>
    </message>
    <message id="Real-time transcription has ended">
        <source>Real-time transcription has ended</source>
        <translation>实时转写已结束</translation>
    </message>
</context>
</TS>
