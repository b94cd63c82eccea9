<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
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
    <message id="Hint">
        <source>Hint</source>
        <translation>提示</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>确定</translation>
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
    <message id="Cancle">
        <source>Cancle</source>
        <translation>取消</translation>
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
    <message id="LN_Live_Permissions">
        <source>LN_Live_Permissions</source>
        <translation>您没有开启直播的权限</translation>
    </message>
    <message id="LoginExCode">
        <source>LoginExCode</source>
        <translation>登录异常码</translation>
    </message>
    <message id="OtherDeviceLoginedOrOffline">
        <source>OtherDeviceLoginedOrOffline</source>
        <translation>您的账号已在其他设备登录或已离线</translation>
    </message>
</context>
</TS>
