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
    <message id="Hint">
        <source>Hint</source>
        <translation>Hint</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="LN_fail_LoadedAgain">
        <source>LN_fail_LoadedAgain</source>
        <translation>Sign-in failed, please sign in again</translation>
    </message>
    <message id="The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting">
        <source>The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting</source>
        <translation>The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting</translation>
    </message>
    <message id="MeetingLockedByHost">
        <source>MeetingLockedByHost</source>
        <translation>The host has locked the meeting</translation>
    </message>
    <message id="Cancle">
        <source>Cancle</source>
        <translation>Cancel</translation>
    </message>
    <message id="Unlock Meeting">
        <source>Unlock Meeting</source>
        <translation>Unlock Meeting</translation>
    </message>
    <message id="zuvaze_cannotUnMute_hint">
        <source>zuvaze_cannotUnMute_hint</source>
        <translation>The host does not allow you to unmute</translation>
    </message>
    <message id="Open live successfully">
        <source>Open live successfully</source>
        <translation>Live broadcast started</translation>
    </message>
    <message id="Failed to start live broadcast">
        <source>Failed to start live broadcast</source>
        <translation>Failed to start live broadcast</translation>
    </message>
    <message id="LN_Live_Permissions">
        <source>LN_Live_Permissions</source>
        <translation>You have no permission to start a live broadcast</translation>
    </message>
    <message id="LoginExCode">
        <source>LoginExCode</source>
        <translation>Sign-in error code</translation>
    </message>
    <message id="OtherDeviceLoginedOrOffline">
        <source>OtherDeviceLoginedOrOffline</source>
        <translation>Your account has signed in on another device or gone offline</translation>
    </message>
</context>
</TS>
