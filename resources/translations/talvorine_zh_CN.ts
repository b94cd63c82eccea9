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
</context>
</TS>
