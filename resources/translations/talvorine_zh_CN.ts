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
</context>
</TS>
