<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="InputMobile">
        <source>InputMobile</source>
        <translation>Mobile number</translation>
    </message>
    <message id="InputPwd">
        <source>InputPwd</source>
        <translation>Password</translation>
    </message>
    <message id="ForgetPwd">
        <source>ForgetPwd</source>
        <translation>Forgot?</translation>
    </message>
    <message id="PlaceInputPassword">
        <source>PlaceInputPassword</source>
        <translation>New password</translation>
    </message>
    <message id="PlaceInputVCode">
        <source>PlaceInputVCode</source>
        <translation>SMS code</translation>
    </message>
    <message id="SendVCode">
        <source>SendVCode</source>
        <translation>Get code</translation>
    </message>
    <message id="Sending">
        <source>Sending</source>
        <translation>Sending…</translation>
    </message>
    <message id="ReSendStr">
        <source>ReSendStr</source>
        <translation>Resend</translation>
    </message>
    <message id="ReSend">
        <source>ReSend</source>
        <translation>Resend in %ds</translation>
    </message>
    <message id="Remember account and password">
        <source>Remember account and password</source>
        <translation>Remember account and password</translation>
    </message>
    <message id="Login">
        <source>Login</source>
        <translation>Sign in</translation>
    </message>
    <message id="Sign Up">
        <source>Sign Up</source>
        <translation>Sign up</translation>
    </message>
    <message id="VCodeLogin">
        <source>VCodeLogin</source>
        <translation>SMS sign-in</translation>
    </message>
    <message id="LN_Join_meeting_39867">
        <source>LN_Join_meeting_39867</source>
        <translation>Join meeting</translation>
    </message>
    <message id="Cancel login">
        <source>Cancel login</source>
        <translation>Cancel sign-in</translation>
    </message>
    <message id="LN_First_Change_Pwd">
        <source>LN_First_Change_Pwd</source>
        <translation>For your account's safety, please change your password now.</translation>
    </message>
    <message id="OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Cancle">
        <source>Cancle</source>
        <translation>Cancel</translation>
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
        <translation>Network error, please try again.</translation>
    </message>
    <message id="Click here to load the page again">
        <source>Click here to load the page again</source>
        <translation>Click here to load the page again</translation>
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
    <message id="LN_Manage_Live">
        <source>LN_Manage_Live</source>
        <translation>Manage Live Streaming</translation>
    </message>
    <message id="LN_Open_Live">
        <source>LN_Open_Live</source>
        <translation>Start Live Streaming</translation>
    </message>
    <message id="LN_Optimize_Screen_Share_123974">
        <source>LN_Optimize_Screen_Share_123974</source>
        <translation>Optimize for video clip</translation>
    </message>
    <message id="LN_Msg_Learn_More_33477">
        <source>LN_Msg_Learn_More_33477</source>
        <translation>Learn More</translation>
    </message>
    <message id="End Meeting">
        <source>End Meeting</source>
        <translation>End Meeting</translation>
    </message>
    <message id="End">
        <source>End</source>
        <translation>End</translation>
    </message>
    <message id="Leave Meeting">
        <source>Leave Meeting</source>
        <translation>Leave Meeting</translation>
    </message>
    <message id="Leave">
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message id="Participants">
        <source>Participants</source>
        <translation>Participants</translation>
    </message>
    <message id="MeetingControl">
        <source>MeetingControl</source>
        <translation>Meeting Control</translation>
    </message>
    <message id="Manage Participants">
        <source>Manage Participants</source>
        <translation>Manage Participants</translation>
    </message>
    <message id="LN_Live_Setting">
        <source>LN_Live_Setting</source>
        <translation>Live Settings</translation>
    </message>
    <message id="Your internet connection is unstable">
        <source>Your internet connection is unstable</source>
        <translation>Your internet connection is unstable</translation>
    </message>
    <message id="AppName">
        <source>AppName</source>
        <translation>Talvorine</translation>
    </message>
    <message id="Participant ID">
        <source>Participant ID</source>
        <translation>Participant ID</translation>
    </message>
    <message id="The host disables screen sharing">
        <source>The host disables screen sharing</source>
        <translation>The host has disabled screen sharing</translation>
    </message>
    <message id="I got it">
        <source>I got it</source>
        <translation>I got it</translation>
    </message>
    <message id="Do not remind">
        <source>Do not remind</source>
        <translation>Don't remind</translation>
    </message>
    <message id="LN_Live_Permissions">
        <source>LN_Live_Permissions</source>
        <translation>You do not have permission to live stream</translation>
    </message>
    <message id="Hint">
        <source>Hint</source>
        <translation>Hint</translation>
    </message>
    <message id="Show">
        <source>Show</source>
        <translation>Show</translation>
    </message>
    <message id="Quit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="LN_fail_LoadedAgain">
        <source>LN_fail_LoadedAgain</source>
        <translation>Sign-in failed, please sign in again</translation>
    </message>
    <message id="ServiceUnreachableSessionKept">
        <source>ServiceUnreachableSessionKept</source>
        <translation>The service could not be reached, so you are signed out for now. Your sign-in is kept and is restored the next time the application starts.</translation>
    </message>
    <message id="The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting">
        <source>The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting</source>
        <translation>The account information has expired and some functions cannot be used. For a normal experience, please log in again after ending the meeting</translation>
    </message>
    <message id="MeetingLockedByHost">
        <source>MeetingLockedByHost</source>
        <translation>The host has locked the meeting</translation>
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
    <message id="Live time not arrived">
        <source>Live time not arrived</source>
        <translation>The live stream's start time has not arrived yet</translation>
    </message>
    <message id="LoginExCode">
        <source>LoginExCode</source>
        <translation>Sign-in error code</translation>
    </message>
    <message id="OtherDeviceLoginedOrOffline">
        <source>OtherDeviceLoginedOrOffline</source>
        <translation>Your account has signed in on another device or gone offline</translation>
    </message>
    <message id="AuthFailed">
        <source>AuthFailed</source>
        <translation>Meeting service authorisation failed (%1)</translation>
    </message>
    <message id="VersionInfo">
        <source>VersionInfo</source>
        <translation>Version %1</translation>
    </message>
    <message id="LN_Http_proxy_1001">
        <source>LN_Http_proxy_1001</source>
        <translation>Network exception, please check the network or proxy settings</translation>
    </message>
    <message id="MobileFormatError">
        <source>MobileFormatError</source>
        <translation>Please enter a valid mobile number</translation>
    </message>
    <message id="LoginFailed">
        <source>LoginFailed</source>
        <translation>Sign-in failed</translation>
    </message>
    <message id="Wrong user account or password, Please re-enter">
        <source>Wrong user account or password, Please re-enter</source>
        <translation>Wrong account or password, please re-enter</translation>
    </message>
    <message id="You haven&#x27;t logged in to the device for a long time, please use the verification code to log in">
        <source>You haven't logged in to the device for a long time, please use the verification code to log in</source>
        <translation>You haven't signed in on this device for a long time; please sign in with an SMS code</translation>
    </message>
    <message id="VCodeSendSuccess">
        <source>VCodeSendSuccess</source>
        <translation>Code sent</translation>
    </message>
    <message id="VCodeSendFailed">
        <source>VCodeSendFailed</source>
        <translation>The code could not be sent</translation>
    </message>
    <message id="PwdLogin">
        <source>PwdLogin</source>
        <translation>Password sign-in</translation>
    </message>
    <message id="NoticeClassified">
        <source>NoticeClassified</source>
        <translation>Do not transmit, store, or process classified documents labeled as 'Top Secret', 'Confidential', or 'Secret'.</translation>
    </message>
    <message id="AgreeTermsAndPolicy">
        <source>AgreeTermsAndPolicy</source>
        <translation>I have read and agree to the Terms of Service and the Privacy Policy</translation>
    </message>
    <message id="PrivacyAgreementTips">
        <source>PrivacyAgreementTips</source>
        <translation>Please read and agree to the Terms of Service and the Privacy Policy before signing in.</translation>
    </message>
    <message id="Terms of Service">
        <source>Terms of Service</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="To protect your rights and interests, please read and agree &#x27;NaRel user&#x27;s privacy policy&#x27; and &#x27;NaRel Software License and Service Agreement&#x27;">
        <source>To protect your rights and interests, please read and agree &#x27;NaRel user&#x27;s privacy policy&#x27; and &#x27;NaRel Software License and Service Agreement&#x27;</source>
        <translation>To protect your rights and interests, please read and agree to the &#x27;Talvorine User Privacy Policy&#x27; and the &#x27;Talvorine Software License and Service Agreement&#x27;</translation>
    </message>
    <message id="&#x27;NaRel user&#x27;s privacy policy&#x27;">
        <source>&#x27;NaRel user&#x27;s privacy policy&#x27;</source>
        <translation>&#x27;Talvorine User Privacy Policy&#x27;</translation>
    </message>
    <message id="&#x27;NaRel Software License and Service Agreement&#x27;">
        <source>&#x27;NaRel Software License and Service Agreement&#x27;</source>
        <translation>&#x27;Talvorine Software License and Service Agreement&#x27;</translation>
    </message>
    <message id="AgreeAndLogin">
        <source>AgreeAndLogin</source>
        <translation>Agree and sign in</translation>
    </message>
    <message id="Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Sign In">
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
    <message id="SignInWindowTitle">
        <source>SignInWindowTitle</source>
        <translation>Talvorine Sign In</translation>
    </message>
    <message id="Entrance_Check_title">
        <source>Entrance_Check_title</source>
        <translation>Entrance check</translation>
    </message>
    <message id="Next">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="ErrorCode10504">
        <source>ErrorCode10504</source>
        <translation>Please get an SMS code for this number first</translation>
    </message>
    <message id="ForbidRegister">
        <source>ForbidRegister</source>
        <translation>You cannot register a Talvorine account in your region
Please contact customer service to open an enterprise account</translation>
    </message>
    <message id="PictureCode">
        <source>PictureCode</source>
        <translation>Picture code</translation>
    </message>
    <message id="Please enter the verification code">
        <source>Please enter the verification code</source>
        <translation>Please enter the characters in the picture</translation>
    </message>
    <message id="Verification code error">
        <source>Verification code error</source>
        <translation>Wrong picture code</translation>
    </message>
    <message id="RegUser">
        <source>RegUser</source>
        <translation>Sign up</translation>
    </message>
    <message id="RegisterVerify">
        <source>RegisterVerify</source>
        <translation>Sign up and sign in</translation>
    </message>
    <message id="Submit">
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message id="PwdRole">
        <source>PwdRole</source>
        <translation>8-20 characters with at least three of: upper-case letters, lower-case letters, digits and symbols</translation>
    </message>
    <message id="PwdResetSuccess">
        <source>PwdResetSuccess</source>
        <translation>Password changed</translation>
    </message>
    <message id="Be wary of strangers who ask you to share your screen, check each other's identity before continuing, avoid being cheated, in case of fraud, please call 110 for the first time!">
        <source>Be wary of strangers who ask you to share your screen, check each other's identity before continuing, avoid being cheated, in case of fraud, please call 110 for the first time!</source>
        <translation>Be wary of strangers who ask you to share your screen. Check each other's identity before you continue so that you are not cheated. In case of fraud, call 110 at once!</translation>
    </message>
    <message id="Please complete real-name authentication first">
        <source>Please complete real-name authentication first</source>
        <translation>Please complete real-name authentication first</translation>
    </message>
    <message id="Scan the code to download the Narel app">
        <source>Scan the code to download the Narel app</source>
        <translation>Scan the code to download the Talvorine app</translation>
    </message>
    <message id="Use the app to scan the code for real-name authentication">
        <source>Use the app to scan the code for real-name authentication</source>
        <translation>Use the app to scan the code for real-name authentication</translation>
    </message>
    <message id="CallUs">
        <source>CallUs</source>
        <translation>Customer service: </translation>
    </message>
    <message id="Network detection tool">
        <source>Network detection tool</source>
        <translation>Network detection tool</translation>
    </message>
    <message id="VersionUpdate">
        <source>VersionUpdate</source>
        <translation>New version</translation>
    </message>
    <message id="Update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="NoNewPackage">
        <source>NoNewPackage</source>
        <translation>You are using the latest version</translation>
    </message>
    <message id="Download progress">
        <source>Download progress</source>
        <translation>Download progress</translation>
    </message>
    <message id="The download is complete">
        <source>The download is complete</source>
        <translation>The download is complete</translation>
    </message>
    <message id="Start the installation">
        <source>Start the installation</source>
        <translation>Start the installation</translation>
    </message>
    <message id="UpdateDownloadFailed">
        <source>UpdateDownloadFailed</source>
        <translation>The update could not be downloaded. Please try again later.</translation>
    </message>
    <message id="UpdateVerifyFailed">
        <source>UpdateVerifyFailed</source>
        <translation>The downloaded update did not pass its check and was removed.</translation>
    </message>
    <message id="UpdateNoInstaller">
        <source>UpdateNoInstaller</source>
        <translation>No program on this computer can install the update. The checked package is kept at:</translation>
    </message>
    <message id="UpdateUntrusted">
        <source>UpdateUntrusted</source>
        <translation>The update could not be confirmed as genuine and was not installed.</translation>
    </message>
    <message id="MeetingSet">
        <source>MeetingSet</source>
        <translation>Meeting settings</translation>
    </message>
    <message id="CheckUpdate">
        <source>CheckUpdate</source>
        <translation>Check for updates</translation>
    </message>
    <message id="Feedback">
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message id="FAQ">
        <source>FAQ</source>
        <translation>FAQ</translation>
    </message>
    <message id="Network detection">
        <source>Network detection</source>
        <translation>Network detection</translation>
    </message>
    <message id="ProxySetting">
        <source>ProxySetting</source>
        <translation>Use a proxy</translation>
    </message>
    <message id="detect">
        <source>detect</source>
        <translation>Detect</translation>
    </message>
    <message id="HttpProxyUrl">
        <source>HttpProxyUrl</source>
        <translation>Proxy host</translation>
    </message>
    <message id="HttpProxyPort">
        <source>HttpProxyPort</source>
        <translation>Port</translation>
    </message>
    <message id="HttpProxyUsername">
        <source>HttpProxyUsername</source>
        <translation>User name</translation>
    </message>
    <message id="HttpProxyPassword">
        <source>HttpProxyPassword</source>
        <translation>Password</translation>
    </message>
    <message id="ProxySaveSet">
        <source>ProxySaveSet</source>
        <translation>Save</translation>
    </message>
    <message id="ProxyCancleSet">
        <source>ProxyCancleSet</source>
        <translation>Cancel</translation>
    </message>
    <message id="ProxyUrlEmpty">
        <source>ProxyUrlEmpty</source>
        <translation>Please enter the proxy host</translation>
    </message>
    <message id="ProxyPortInvalid">
        <source>ProxyPortInvalid</source>
        <translation>Please enter a port from 1 to 65535</translation>
    </message>
    <message id="ProxySuccess">
        <source>ProxySuccess</source>
        <translation>The service can be reached through the proxy</translation>
    </message>
    <message id="ProxyAuthFailed">
        <source>ProxyAuthFailed</source>
        <translation>The service cannot be reached through the proxy</translation>
    </message>
    <message id="ProxySaveSuccess">
        <source>ProxySaveSuccess</source>
        <translation>Proxy saved</translation>
    </message>
    <message id="ProxySaveFailed">
        <source>ProxySaveFailed</source>
        <translation>The proxy could not be saved</translation>
    </message>
    <message id="ProxySavedClientOnly">
        <source>ProxySavedClientOnly</source>
        <translation>Saved: this client uses the proxy, but the system-wide proxy could not be changed</translation>
    </message>
    <message id="LN_feedback">
        <source>LN_feedback</source>
        <translation>Tell us what you think</translation>
    </message>
    <message id="Start detection">
        <source>Start detection</source>
        <translation>Start detection</translation>
    </message>
    <message id="Detect again">
        <source>Detect again</source>
        <translation>Detect again</translation>
    </message>
    <message id="You can use this tool to check your network status when you encounter freezes or delays in the meeting">
        <source>You can use this tool to check your network status when you encounter freezes or delays in the meeting</source>
        <translation>You can use this tool to check your network status when you encounter freezes or delays in the meeting</translation>
    </message>
    <message id="Detecting, the whole process">
        <source>Detecting, the whole process</source>
        <translation>Detecting, this takes up to a minute</translation>
    </message>
    <message id="Network information">
        <source>Network information</source>
        <translation>Network information</translation>
    </message>
    <message id="Connectivity">
        <source>Connectivity</source>
        <translation>Connectivity</translation>
    </message>
    <message id="Network name">
        <source>Network name</source>
        <translation>Network name</translation>
    </message>
    <message id="LAN IP">
        <source>LAN IP</source>
        <translation>LAN IP</translation>
    </message>
    <message id="WAN IP">
        <source>WAN IP</source>
        <translation>WAN IP</translation>
    </message>
    <message id="Account management service">
        <source>Account management service</source>
        <translation>Account management service</translation>
    </message>
    <message id="Conference service">
        <source>Conference service</source>
        <translation>Conference service</translation>
    </message>
    <message id="Conference management service">
        <source>Conference management service</source>
        <translation>Conference management service</translation>
    </message>
    <message id="Instant messaging service">
        <source>Instant messaging service</source>
        <translation>Instant messaging service</translation>
    </message>
    <message id="Client application service">
        <source>Client application service</source>
        <translation>Client application service</translation>
    </message>
    <message id="Timeout">
        <source>Timeout</source>
        <translation>Timeout</translation>
    </message>
    <message id="Wired connection">
        <source>Wired connection</source>
        <translation>Wired connection</translation>
    </message>
    <message id="Meet">
        <source>Meet</source>
        <translation>Meetings</translation>
    </message>
    <message id="AddressBook">
        <source>AddressBook</source>
        <translation>Contacts</translation>
    </message>
    <message id="ScheduleMeeting">
        <source>ScheduleMeeting</source>
        <translation>Schedule</translation>
    </message>
    <message id="File">
        <source>File</source>
        <translation>Files</translation>
    </message>
    <message id="Setting">
        <source>Setting</source>
        <translation>Settings</translation>
    </message>
    <message id="PageServerError">
        <source>PageServerError</source>
        <translation>The service could not give this page (error %1). Please try again later.</translation>
    </message>
    <message id="PageCannotShow">
        <source>PageCannotShow</source>
        <translation>This page cannot be shown here.</translation>
    </message>
    <message id="PageCannotShowHint">
        <source>PageCannotShowHint</source>
        <translation>Click here to go back</translation>
    </message>
    <message id="TR_Loading...">
        <source>TR_Loading...</source>
        <translation>Loading…</translation>
    </message>
    <message id="The pages could not be loaded. Please reinstall the application.">
        <source>The pages could not be loaded. Please reinstall the application.</source>
        <translation>The pages could not be loaded. Please reinstall the application.</translation>
    </message>
    <message id="ChangePassword">
        <source>ChangePassword</source>
        <translation>Change password</translation>
    </message>
    <message id="ChangeName">
        <source>ChangeName</source>
        <translation>Change name</translation>
    </message>
    <message id="Logout">
        <source>Logout</source>
        <translation>Sign out</translation>
    </message>
    <message id="Poor network environment, please switch network">
        <source>Poor network environment, please switch network</source>
        <translation>Poor network environment, please switch network</translation>
    </message>
    <message id="ok">
        <source>ok</source>
        <translation>OK</translation>
    </message>
    <message id="AboutUs">
        <source>AboutUs</source>
        <translation>About</translation>
    </message>
    <message id="Version">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="Privacy Policy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="User Agreement">
        <source>User Agreement</source>
        <translation>User Agreement</translation>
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
        <translation>Reject</translation>
    </message>
    <message id="Accept">
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message id="The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended">
        <source>The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended</source>
        <translation>The network is abnormal, which may affect functions such as ringing for joining the meeting. Re-login is recommended</translation>
    </message>
    <message id="[MultiMediaPause_title">
        <source>[MultiMediaPause_title</source>
        <translation>Your audio and video service has been paused by the administrator. Please sign in again.</translation>
    </message>
    <message id="MultiMediaPause_InMeeting_title">
        <source>MultiMediaPause_InMeeting_title</source>
        <translation>Your audio and video service has been paused by the administrator. You will be signed out.</translation>
    </message>
    <message id="AccountDeleted">
        <source>AccountDeleted</source>
        <translation>This account has been deleted</translation>
    </message>
    <message id="EndedByHost">
        <source>EndedByHost</source>
        <translation>The meeting has been ended by the host</translation>
    </message>
    <message id="RemoveByHost">
        <source>RemoveByHost</source>
        <translation>You have been removed from the meeting by the host</translation>
    </message>
    <message id="The meeting is crowded during peak hours, please try again later">
        <source>The meeting is crowded during peak hours, please try again later</source>
        <translation>The meeting is crowded during peak hours, please try again later</translation>
    </message>
    <message id="You don’t have enough space to use the live recording function">
        <source>You don’t have enough space to use the live recording function</source>
        <translation>You don’t have enough space to use the live recording function</translation>
    </message>
    <message id="If you want to keep this meeting open, please assign another Host before you click Leave Meeting.">
        <source>If you want to keep this meeting open, please assign another Host before you click Leave Meeting.</source>
        <translation>If you want to keep this meeting open, please assign another Host before you click Leave Meeting.</translation>
    </message>
    <message id="Do you want to leave this meeting?">
        <source>Do you want to leave this meeting?</source>
        <translation>Do you want to leave this meeting?</translation>
    </message>
    <message id="Please enter the meeting password">
        <source>Please enter the meeting password</source>
        <translation>Please enter the meeting password</translation>
    </message>
    <message id="Password error!">
        <source>Password error!</source>
        <translation>Password error!</translation>
    </message>
    <message id="The meeting was ended by the host">
        <source>The meeting was ended by the host</source>
        <translation>The meeting was ended by the host</translation>
    </message>
    <message id="The host allows only members of the enterprise to join the meeting">
        <source>The host allows only members of the enterprise to join the meeting</source>
        <translation>The host allows only members of the enterprise to join the meeting</translation>
    </message>
    <message id="Meeting information">
        <source>Meeting information</source>
        <translation>Meeting information</translation>
    </message>
    <message id="Meeting ID">
        <source>Meeting ID</source>
        <translation>Meeting ID</translation>
    </message>
    <message id="Premeeting Setting">
        <source>Premeeting Setting</source>
        <translation>Premeeting Setting</translation>
    </message>
    <message id="LN_Add watermark">
        <source>LN_Add watermark</source>
        <translation>Add watermark</translation>
    </message>
    <message id="LN_Embed watermarks in videos and shared frames after entering the meeting">
        <source>LN_Embed watermarks in videos and shared frames after entering the meeting</source>
        <translation>Embed watermarks in videos and shared frames after entering the meeting</translation>
    </message>
    <message id="Automatically turn on cloud recording">
        <source>Automatically turn on cloud recording</source>
        <translation>Automatically turn on cloud recording</translation>
    </message>
    <message id="After entering the meeting, cloud recording is enabled by default">
        <source>After entering the meeting, cloud recording is enabled by default</source>
        <translation>After entering the meeting, cloud recording is enabled by default</translation>
    </message>
    <message id="Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with &#x27;Privacy&#x27;.">
        <source>Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with 'Privacy'.</source>
        <translation>Both transcription and intelligent recording require access to your conference audio and video information, and we will protect your personal information in accordance with 'Privacy'.</translation>
    </message>
    <message id="&#x27;Privacy&#x27;">
        <source>'Privacy'</source>
        <translation>'Privacy'</translation>
    </message>
    <message id="Check-in">
        <source>Check-in</source>
        <translation>Check-in</translation>
    </message>
    <message id="Check-in—M">
        <source>Check-in—M</source>
        <translation>min</translation>
    </message>
    <message id="Check-in—S">
        <source>Check-in—S</source>
        <translation>s</translation>
    </message>
    <message id="Please complete the meeting sign-in within the validity period">
        <source>Please complete the meeting sign-in within the validity period</source>
        <translation>Please complete the meeting sign-in within the validity period</translation>
    </message>
    <message id="The host needs you to sign in for the meeting">
        <source>The host needs you to sign in for the meeting</source>
        <translation>The host needs you to sign in for the meeting</translation>
    </message>
    <message id="Check-in completed">
        <source>Check-in completed</source>
        <translation>Check-in completed</translation>
    </message>
    <message id="Check-in failed">
        <source>Check-in failed</source>
        <translation>Check-in failed</translation>
    </message>
    <message id="There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!">
        <source>There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!</source>
        <translation>There may be users from risk areas in your meeting, please confirm their identity to protect your property. In case of online fraud, please call the police on 110 as soon as possible!</translation>
    </message>
    <message id="Free to use cloud recording">
        <source>Free to use cloud recording</source>
        <translation>Free to use cloud recording</translation>
    </message>
    <message id="Local recording has started, and you can bind a merrow account to use the cloud recording for free">
        <source>Local recording has started, and you can bind a merrow account to use the cloud recording for free</source>
        <translation>Local recording has started, and you can bind a merrow account to use the cloud recording for free</translation>
    </message>
    <message id="Bind now">
        <source>Bind now</source>
        <translation>Bind now</translation>
    </message>
    <message id="Do not bind">
        <source>Do not bind</source>
        <translation>Do not bind</translation>
    </message>
    <message id="Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?">
        <source>Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?</source>
        <translation>Do you agree to authorize the use of AI Conference Assistant to provide you with intelligent Q&amp;A services by using conference audio, conference participants, and conference related data information?</translation>
    </message>
    <message id="termsAndPolicyText">
        <source>termsAndPolicyText</source>
        <translation>I have read and agree to the Privacy Policy and the Terms of Service</translation>
    </message>
    <message id="policyText">
        <source>policyText</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="termsText">
        <source>termsText</source>
        <translation>Terms of Service</translation>
    </message>
    <message id="Open trial account">
        <source>Open trial account</source>
        <translation> or open a trial account</translation>
    </message>
    <message id="You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing">
        <source>You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing</source>
        <translation>You have not yet agreed to the privacy agreement and service agreement. Please check the box before continuing</translation>
    </message>
    <message id="Close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="Password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="Agree">
        <source>Agree</source>
        <translation>Agree</translation>
    </message>
    <message id="Appointment_title">
        <source>Appointment_title</source>
        <translation>The meeting has not started yet. Do you want to start it now?</translation>
    </message>
    <message id="EarlyStart">
        <source>EarlyStart</source>
        <translation>Start early</translation>
    </message>
    <message id="meetingNoStart">
        <source>meetingNoStart</source>
        <translation>The meeting has not started yet</translation>
    </message>
    <message id="linkMeetingEnded">
        <source>linkMeetingEnded</source>
        <translation>The meeting has ended</translation>
    </message>
    <message id="You are already in this meeting">
        <source>You are already in this meeting</source>
        <translation>You are already in this meeting</translation>
    </message>
    <message id="You are in another meeting">
        <source>You are in another meeting</source>
        <translation>You are in another meeting. Leave it and join this one?</translation>
    </message>
    <message id="NO">
        <source>NO</source>
        <translation>No</translation>
    </message>
    <message id="yes">
        <source>yes</source>
        <translation>Yes</translation>
    </message>
    <message id="Transcribing">
        <source>Transcribing</source>
        <translation>Transcribing</translation>
    </message>
    <message id="During file download, you can view it in the download folder after the download is complete">
        <source>During file download, you can view it in the download folder after the download is complete</source>
        <translation>During file download, you can view it in the download folder after the download is complete</translation>
    </message>
    <message id="Download completed">
        <source>Download completed</source>
        <translation>Download completed</translation>
    </message>
    <message id="Binding successful">
        <source>Binding successful</source>
        <translation>Binding successful</translation>
    </message>
    <message id="save success">
        <source>save success</source>
        <translation>Saved</translation>
    </message>
    <message id="The host has enabled real-time transcription">
        <source>The host has enabled real-time transcription</source>
        <translation>The host has enabled real-time transcription</translation>
    </message>
    <message id="ReConnFail">
        <source>ReConnFail</source>
        <translation>Reconnection failed</translation>
    </message>
    <message id="MeetingSessionError">
        <source>MeetingSessionError</source>
        <translation>Meeting session error</translation>
    </message>
    <message id="MeetingEnded">
        <source>MeetingEnded</source>
        <translation>The meeting has ended</translation>
    </message>
    <message id="MeetingUnStart">
        <source>MeetingUnStart</source>
        <translation>The meeting has not started</translation>
    </message>
    <message id="MeetingNotExist">
        <source>MeetingNotExist</source>
        <translation>The meeting does not exist</translation>
    </message>
    <message id="MeetingLocked">
        <source>MeetingLocked</source>
        <translation>The meeting is locked</translation>
    </message>
    <message id="MMRError">
        <source>MMRError</source>
        <translation>Meeting server error</translation>
    </message>
    <message id="MeetingUserMoreThanLimit1">
        <source>MeetingUserMoreThanLimit1</source>
        <translation>The meeting is full</translation>
    </message>
    <message id="Please input your question">
        <source>Please input your question</source>
        <translation>Please input your question</translation>
    </message>
    <message id="FeedbackSuccess">
        <source>FeedbackSuccess</source>
        <translation>Thank you for your feedback</translation>
    </message>
    <message id="Failed to send your feedback. Please try again later.">
        <source>Failed to send your feedback. Please try again later.</source>
        <translation>Failed to send your feedback. Please try again later.</translation>
    </message>
    <message id="Change name">
        <source>Change name</source>
        <translation>Change name</translation>
    </message>
    <message id="Save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="Reset password">
        <source>Reset password</source>
        <translation>Reset password</translation>
    </message>
    <message id="UserID">
        <source>UserID</source>
        <translation>User ID: %@</translation>
    </message>
    <message id="TrialAccount">
        <source>TrialAccount</source>
        <translation>Trial account</translation>
    </message>
    <message id="PaymentAccount">
        <source>PaymentAccount</source>
        <translation>Paid account</translation>
    </message>
    <message id="IsSureLogout">
        <source>IsSureLogout</source>
        <translation>Are you sure you want to sign out?</translation>
    </message>
    <message id="Confirm">
        <source>Confirm</source>
        <translation>Confirm</translation>
    </message>
    <message id="changeName">
        <source>changeName</source>
        <translation>Change name</translation>
    </message>
    <message id="Name">
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message id="onceYTo7">
        <source>onceYTo7</source>
        <translation>Up to 20 letters, digits or Chinese characters</translation>
    </message>
    <message id="Back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="Subtitle settings">
        <source>Subtitle settings</source>
        <translation>Subtitle settings</translation>
    </message>
    <message id="Real-time transcription has ended">
        <source>Real-time transcription has ended</source>
        <translation>Real-time transcription has ended</translation>
    </message>
    <message id="LN_Subtitles are not turned on">
        <source>LN_Subtitles are not turned on</source>
        <translation>Subtitles are not turned on</translation>
    </message>
    <message id="LN_Listening">
        <source>LN_Listening</source>
        <translation>Listening</translation>
    </message>
    <message id="LN_Real-time subtitles">
        <source>LN_Real-time subtitles</source>
        <translation>Real-time subtitles</translation>
    </message>
    <message id="LN_Subtitles have been disabled by the host">
        <source>LN_Subtitles have been disabled by the host</source>
        <translation>Subtitles have been disabled by the host</translation>
    </message>
    <message id="Real time subtitles">
        <source>Real time subtitles</source>
        <translation>Real time subtitles</translation>
    </message>
    <message id="Font size">
        <source>Font size</source>
        <translation>Font size</translation>
    </message>
    <message id="Font color">
        <source>Font color</source>
        <translation>Font color</translation>
    </message>
    <message id="Font position">
        <source>Font position</source>
        <translation>Font position</translation>
    </message>
    <message id="Large">
        <source>Large</source>
        <translation>Large</translation>
    </message>
    <message id="Medium">
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message id="Small">
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message id="Bottom">
        <source>Bottom</source>
        <translation>Bottom</translation>
    </message>
    <message id="Top">
        <source>Top</source>
        <translation>Top</translation>
    </message>
    <message id="Start transcribing">
        <source>Start transcribing</source>
        <translation>Start transcribing</translation>
    </message>
    <message id="Export">
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message id="Mac does not support this feature, please transfer the host">
        <source>Mac does not support this feature, please transfer the host</source>
        <translation>This client does not support this feature, please transfer the host</translation>
    </message>
    <message id="Export failed">
        <source>Export failed</source>
        <translation>Export failed</translation>
    </message>
    <message id="After the meeting, you can view the transcribed file in the meeting details">
        <source>After the meeting, you can view the transcribed file in the meeting details</source>
        <translation>After the meeting, you can view the transcribed file in the meeting details</translation>
    </message>
</context>
</TS>
