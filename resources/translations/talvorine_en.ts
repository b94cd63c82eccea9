<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="Network error，please try again.">
        <source>Network error，please try again.</source>
        <translation>Network error，please try again.</translation>
    </message>
    <message id="NetworkExceptionPleaseCheck">
        <source>NetworkExceptionPleaseCheck</source>
        <translation>Network exception, please check the proxy settings</translation>
    </message>
    <message id="ProxyCredentialsRefused">
        <source>ProxyCredentialsRefused</source>
        <translation>The proxy refused the user name or password, please check the proxy settings</translation>
    </message>
    <message id="ProxyCredentialsMissing">
        <source>ProxyCredentialsMissing</source>
        <translation>The proxy asks for a user name and password, please enter them in the proxy settings</translation>
    </message>
    <message id="Warning">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="LimitUser">
        <source>LimitUser</source>
        <translation>Your free meeting time is used up. Upgrade your plan to keep meeting.</translation>
    </message>
    <message id="Ok">
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message id="CanMeetingCount%d">
        <source>CanMeetingCount%d</source>
        <translation>%d minutes of meeting time left</translation>
    </message>
    <message id="UserOnlineTitle">
        <source>UserOnlineTitle</source>
        <translation>Signed in elsewhere</translation>
    </message>
    <message id="UserOnlineText">
        <source>UserOnlineText</source>
        <translation>This account is signed in on another device. Sign in here and sign out the other device?</translation>
    </message>
    <message id="UserOnlineConfirm">
        <source>UserOnlineConfirm</source>
        <translation>Sign in here</translation>
    </message>
    <message id="UserOnlineCancel">
        <source>UserOnlineCancel</source>
        <translation>Cancel</translation>
    </message>
</context>
</TS>
