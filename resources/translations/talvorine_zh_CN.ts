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
        <translation>网络错误，请重试。</translation>
    </message>
    <message id="Click here to load the page again">
        <source>Click here to load the page again</source>
        <translation>点击此处重新加载页面</translation>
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
    <message id="Manage Participants">
        <source>Manage Participants</source>
        <translation>管理参会人</translation>
    </message>
    <message id="LN_Live_Setting">
        <source>LN_Live_Setting</source>
        <translation>直播设置</translation>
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
    <message id="Show">
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message id="Quit">
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message id="LN_fail_LoadedAgain">
        <source>LN_fail_LoadedAgain</source>
        <translation>登录失败，请重新登录</translation>
    </message>
    <message id="ServiceUnreachableSessionKept">
        <source>ServiceUnreachableSessionKept</source>
        <translation>无法连接服务，暂时退出登录。登录信息已保留，下次启动应用时将自动恢复。</translation>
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
    <message id="Terms of Service">
        <source>Terms of Service</source>
        <translation>服务条款</translation>
    </message>
    <message id="To protect your rights and interests, please read and agree &#x27;NaRel user&#x27;s privacy policy&#x27; and &#x27;NaRel Software License and Service Agreement&#x27;">
        <source>To protect your rights and interests, please read and agree &#x27;NaRel user&#x27;s privacy policy&#x27; and &#x27;NaRel Software License and Service Agreement&#x27;</source>
        <translation>为保障您的权益，请阅读并同意《Talvorine用户隐私政策》和《Talvorine软件许可及服务协议》</translation>
    </message>
    <message id="&#x27;NaRel user&#x27;s privacy policy&#x27;">
        <source>&#x27;NaRel user&#x27;s privacy policy&#x27;</source>
        <translation>《Talvorine用户隐私政策》</translation>
    </message>
    <message id="&#x27;NaRel Software License and Service Agreement&#x27;">
        <source>&#x27;NaRel Software License and Service Agreement&#x27;</source>
        <translation>《Talvorine软件许可及服务协议》</translation>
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
    <message id="SignInWindowTitle">
        <source>SignInWindowTitle</source>
        <translation>Talvorine登录</translation>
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
    <message id="PictureCode">
        <source>PictureCode</source>
        <translation>图形验证码</translation>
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
        <translation>下载进度</translation>
    </message>
    <message id="The download is complete">
        <source>The download is complete</source>
        <translation>下载完成</translation>
    </message>
    <message id="Start the installation">
        <source>Start the installation</source>
        <translation>开始安装</translation>
    </message>
    <message id="UpdateDownloadFailed">
        <source>UpdateDownloadFailed</source>
        <translation>更新下载失败，请稍后重试</translation>
    </message>
    <message id="UpdateVerifyFailed">
        <source>UpdateVerifyFailed</source>
        <translation>下载的更新未通过校验，已删除</translation>
    </message>
    <message id="UpdateNoInstaller">
        <source>UpdateNoInstaller</source>
        <translation>此电脑上没有可安装此更新的程序。已校验的安装包保存在：</translation>
    </message>
    <message id="UpdateUntrusted">
        <source>UpdateUntrusted</source>
        <translation>无法确认更新来源，未安装</translation>
    </message>
    <message id="MeetingSet">
        <source>MeetingSet</source>
        <translation>会议设置</translation>
    </message>
    <message id="CheckUpdate">
        <source>CheckUpdate</source>
        <translation>检查更新</translation>
    </message>
    <message id="Feedback">
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message id="FAQ">
        <source>FAQ</source>
        <translation>常见问题</translation>
    </message>
    <message id="Network detection">
        <source>Network detection</source>
        <translation>网络检测</translation>
    </message>
    <message id="ProxySetting">
        <source>ProxySetting</source>
        <translation>使用代理</translation>
    </message>
    <message id="detect">
        <source>detect</source>
        <translation>检测</translation>
    </message>
    <message id="HttpProxyUrl">
        <source>HttpProxyUrl</source>
        <translation>代理地址</translation>
    </message>
    <message id="HttpProxyPort">
        <source>HttpProxyPort</source>
        <translation>端口</translation>
    </message>
    <message id="HttpProxyUsername">
        <source>HttpProxyUsername</source>
        <translation>用户名</translation>
    </message>
    <message id="HttpProxyPassword">
        <source>HttpProxyPassword</source>
        <translation>密码</translation>
    </message>
    <message id="ProxySaveSet">
        <source>ProxySaveSet</source>
        <translation>保存</translation>
    </message>
    <message id="ProxyCancleSet">
        <source>ProxyCancleSet</source>
        <translation>取消</translation>
    </message>
    <message id="ProxyUrlEmpty">
        <source>ProxyUrlEmpty</source>
        <translation>请输入代理地址</translation>
    </message>
    <message id="ProxyPortInvalid">
        <source>ProxyPortInvalid</source>
        <translation>请输入1到65535之间的端口</translation>
    </message>
    <message id="ProxySuccess">
        <source>ProxySuccess</source>
        <translation>可以通过代理访问服务</translation>
    </message>
    <message id="ProxyAuthFailed">
        <source>ProxyAuthFailed</source>
        <translation>无法通过代理访问服务</translation>
    </message>
    <message id="ProxySaveSuccess">
        <source>ProxySaveSuccess</source>
        <translation>代理已保存</translation>
    </message>
    <message id="ProxySaveFailed">
        <source>ProxySaveFailed</source>
        <translation>代理保存失败</translation>
    </message>
    <message id="ProxySavedClientOnly">
        <source>ProxySavedClientOnly</source>
        <translation>已保存：本客户端使用该代理，但无法更改系统代理</translation>
    </message>
    <message id="LN_feedback">
        <source>LN_feedback</source>
        <translation>请输入您的意见</translation>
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
    <message id="Meet">
        <source>Meet</source>
        <translation>会议</translation>
    </message>
    <message id="AddressBook">
        <source>AddressBook</source>
        <translation>通讯录</translation>
    </message>
    <message id="ScheduleMeeting">
        <source>ScheduleMeeting</source>
        <translation>预约会议</translation>
    </message>
    <message id="File">
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message id="Setting">
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message id="PageServerError">
        <source>PageServerError</source>
        <translation>服务暂时无法提供此页面（错误 %1），请稍后重试。</translation>
    </message>
    <message id="PageCannotShow">
        <source>PageCannotShow</source>
        <translation>此页面无法在这里显示。</translation>
    </message>
    <message id="PageCannotShowHint">
        <source>PageCannotShowHint</source>
        <translation>点击此处返回</translation>
    </message>
    <message id="TR_Loading...">
        <source>TR_Loading...</source>
        <translation>加载中…</translation>
    </message>
    <message id="The pages could not be loaded. Please reinstall the application.">
        <source>The pages could not be loaded. Please reinstall the application.</source>
        <translation>页面无法加载，请重新安装应用。</translation>
    </message>
    <message id="ChangePassword">
        <source>ChangePassword</source>
        <translation>修改密码</translation>
    </message>
    <message id="ChangeName">
        <source>ChangeName</source>
        <translation>修改名称</translation>
    </message>
    <message id="Logout">
        <source>Logout</source>
        <translation>退出登录</translation>
    </message>
    <message id="Poor network environment, please switch network">
        <source>Poor network environment, please switch network</source>
        <translation>网络环境较差，请切换网络</translation>
    </message>
    <message id="ok">
        <source>ok</source>
        <translation>确定</translation>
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
    <message id="Reject">
        <source>Reject</source>
        <translation>拒绝</translation>
    </message>
    <message id="Accept">
        <source>Accept</source>
        <translation>接听</translation>
    </message>
    <message id="The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended">
        <source>The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended</source>
        <translation>网络异常，可能影响入会响铃等功能，建议重新登录</translation>
    </message>
    <message id="[MultiMediaPause_title">
        <source>[MultiMediaPause_title</source>
        <translation>您的音视频服务已被管理员暂停，请重新登录</translation>
    </message>
    <message id="MultiMediaPause_InMeeting_title">
        <source>MultiMediaPause_InMeeting_title</source>
        <translation>您的音视频服务已被管理员暂停，即将退出登录</translation>
    </message>
    <message id="AccountDeleted">
        <source>AccountDeleted</source>
        <translation>该账号已被注销</translation>
    </message>
    <message id="EndedByHost">
        <source>EndedByHost</source>
        <translation>会议已被主持人结束</translation>
    </message>
    <message id="RemoveByHost">
        <source>RemoveByHost</source>
        <translation>您已被主持人移出会议</translation>
    </message>
    <message id="The meeting is crowded during peak hours, please try again later">
        <source>The meeting is crowded during peak hours, please try again later</source>
        <translation>当前为会议高峰期，请稍后再试</translation>
    </message>
    <message id="You don’t have enough space to use the live recording function">
        <source>You don’t have enough space to use the live recording function</source>
        <translation>您的存储空间不足，无法使用直播录制功能</translation>
    </message>
    <message id="If you want to keep this meeting open, please assign another Host before you click Leave Meeting.">
        <source>If you want to keep this meeting open, please assign another Host before you click Leave Meeting.</source>
        <translation>如果您想让会议继续进行，请在离开会议前指定其他主持人。</translation>
    </message>
    <message id="Do you want to leave this meeting?">
        <source>Do you want to leave this meeting?</source>
        <translation>您确定要离开会议吗？</translation>
    </message>
    <message id="Please enter the meeting password">
        <source>Please enter the meeting password</source>
        <translation>请输入会议密码</translation>
    </message>
    <message id="Password error!">
        <source>Password error!</source>
        <translation>密码错误！</translation>
    </message>
    <message id="The meeting was ended by the host">
        <source>The meeting was ended by the host</source>
        <translation>主持人已结束会议</translation>
    </message>
    <message id="The host allows only members of the enterprise to join the meeting">
        <source>The host allows only members of the enterprise to join the meeting</source>
        <translation>主持人仅允许本企业成员加入会议</translation>
    </message>
    <message id="Meeting information">
        <source>Meeting information</source>
        <translation>会议信息</translation>
    </message>
    <message id="Meeting ID">
        <source>Meeting ID</source>
        <translation>会议号</translation>
    </message>
    <message id="Premeeting Setting">
        <source>Premeeting Setting</source>
        <translation>会前设置</translation>
    </message>
    <message id="LN_Add watermark">
        <source>LN_Add watermark</source>
        <translation>添加水印</translation>
    </message>
    <message id="LN_Embed watermarks in videos and shared frames after entering the meeting">
        <source>LN_Embed watermarks in videos and shared frames after entering the meeting</source>
        <translation>入会后在视频和共享画面中嵌入水印</translation>
    </message>
    <message id="Automatically turn on cloud recording">
        <source>Automatically turn on cloud recording</source>
        <translation>自动开启云录制</translation>
    </message>
    <message id="After entering the meeting, cloud recording is enabled by default">
        <source>After entering the meeting, cloud recording is enabled by default</source>
        <translation>入会后默认开启云录制</translation>
    </message>
    <message id="Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with &#x27;Privacy&#x27;.">
        <source>Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with 'Privacy'.</source>
        <translation>转写和智能录制均需获取您的会议音视频信息，我们将依据《隐私政策》保护您的个人信息。</translation>
    </message>
    <message id="&#x27;Privacy&#x27;">
        <source>'Privacy'</source>
        <translation>《隐私政策》</translation>
    </message>
    <message id="Check-in">
        <source>Check-in</source>
        <translation>签到</translation>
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
        <translation>请在有效时间内完成会议签到</translation>
    </message>
    <message id="The host needs you to sign in for the meeting">
        <source>The host needs you to sign in for the meeting</source>
        <translation>主持人需要您进行会议签到</translation>
    </message>
    <message id="Check-in completed">
        <source>Check-in completed</source>
        <translation>签到成功</translation>
    </message>
    <message id="Check-in failed">
        <source>Check-in failed</source>
        <translation>签到失败</translation>
    </message>
    <message id="There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!">
        <source>There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!</source>
        <translation>您的会议中可能有来自风险地区的用户，请确认其身份，保护好您的财产。如遇网络诈骗，请尽快拨打110报警！</translation>
    </message>
    <message id="Free to use cloud recording">
        <source>Free to use cloud recording</source>
        <translation>免费使用云录制</translation>
    </message>
    <message id="Local recording has started, and you can bind a merrow account to use the cloud recording for free">
        <source>Local recording has started, and you can bind a merrow account to use the cloud recording for free</source>
        <translation>本地录制已开始，绑定云盘账号即可免费使用云录制</translation>
    </message>
    <message id="Bind now">
        <source>Bind now</source>
        <translation>立即绑定</translation>
    </message>
    <message id="Do not bind">
        <source>Do not bind</source>
        <translation>暂不绑定</translation>
    </message>
    <message id="Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?">
        <source>Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?</source>
        <translation>是否同意授权AI会议助手使用会议音频、参会人及会议相关数据信息，为您提供智能问答服务？</translation>
    </message>
    <message id="termsAndPolicyText">
        <source>termsAndPolicyText</source>
        <translation>我已阅读并同意《隐私政策》和《服务协议》</translation>
    </message>
    <message id="policyText">
        <source>policyText</source>
        <translation>《隐私政策》</translation>
    </message>
    <message id="termsText">
        <source>termsText</source>
        <translation>《服务协议》</translation>
    </message>
    <message id="Open trial account">
        <source>Open trial account</source>
        <translation>开通试用账号</translation>
    </message>
    <message id="You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing">
        <source>You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing</source>
        <translation>您尚未同意隐私协议和服务协议，请勾选后继续</translation>
    </message>
    <message id="Close">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="Password">
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message id="Agree">
        <source>Agree</source>
        <translation>同意</translation>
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
    <message id="During file download, you can view it in the download folder after the download is complete">
        <source>During file download, you can view it in the download folder after the download is complete</source>
        <translation>文件下载中，下载完成后可在下载文件夹中查看</translation>
    </message>
    <message id="Download completed">
        <source>Download completed</source>
        <translation>下载完成</translation>
    </message>
    <message id="Binding successful">
        <source>Binding successful</source>
        <translation>绑定成功</translation>
    </message>
    <message id="save success">
        <source>save success</source>
        <translation>保存成功</translation>
    </message>
    <message id="The host has enabled real-time transcription">
        <source>The host has enabled real-time transcription</source>
        <translation>主持人已开启实时转写</translation>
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
    <message id="UserID">
        <source>UserID</source>
        <translation>用户ID：%@</translation>
    </message>
    <message id="TrialAccount">
        <source>TrialAccount</source>
        <translation>体验账号</translation>
    </message>
    <message id="PaymentAccount">
        <source>PaymentAccount</source>
        <translation>付费账号</translation>
    </message>
    <message id="IsSureLogout">
        <source>IsSureLogout</source>
        <translation>确定要退出登录吗？</translation>
    </message>
    <message id="Confirm">
        <source>Confirm</source>
        <translation>确定</translation>
    </message>
    <message id="changeName">
        <source>changeName</source>
        <translation>修改名称</translation>
    </message>
    <message id="Name">
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message id="onceYTo7">
        <source>onceYTo7</source>
        <translation>最多20个字母、数字或汉字</translation>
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
    <message id="LN_Subtitles are not turned on">
        <source>LN_Subtitles are not turned on</source>
        <translation>字幕未开启</translation>
    </message>
    <message id="LN_Listening">
        <source>LN_Listening</source>
        <translation>正在聆听</translation>
    </message>
    <message id="LN_Real-time subtitles">
        <source>LN_Real-time subtitles</source>
        <translation>实时字幕</translation>
    </message>
    <message id="LN_Subtitles have been disabled by the host">
        <source>LN_Subtitles have been disabled by the host</source>
        <translation>主持人已关闭字幕</translation>
    </message>
    <message id="Real time subtitles">
        <source>Real time subtitles</source>
        <translation>实时字幕</translation>
    </message>
    <message id="Font size">
        <source>Font size</source>
        <translation>字号</translation>
    </message>
    <message id="Font color">
        <source>Font color</source>
        <translation>字体颜色</translation>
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
        <translation>顶部</translation>
    </message>
    <message id="Start transcribing">
        <source>Start transcribing</source>
        <translation>开始转写</translation>
    </message>
    <message id="Export">
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message id="Mac does not support this feature, please transfer the host">
        <source>Mac does not support this feature, please transfer the host</source>
        <translation>本客户端暂不支持此功能，请转移主持人</translation>
    </message>
    <message id="Export failed">
        <source>Export failed</source>
        <translation>导出失败</translation>
    </message>
    <message id="After the meeting, you can view the transcribed file in the meeting details">
        <source>After the meeting, you can view the transcribed file in the meeting details</source>
        <translation>会议结束后，可在会议详情中查看转写文件</translation>
    </message>
</context>
</TS>
