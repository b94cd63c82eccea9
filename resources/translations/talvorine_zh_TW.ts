<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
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
</context>
</TS>
