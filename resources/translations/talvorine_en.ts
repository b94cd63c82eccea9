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
</context>
</TS>
