#!/bin/sh
# Prints the computer's HTTP and HTTPS proxy entries, one "Name : value" line each, from the GNOME
# proxy settings. Shipped inside the client and run by it with /bin/sh and no arguments; it reads
# settings only and changes nothing.
command -v gsettings >/dev/null 2>&1 || exit 2
mode=$(gsettings get org.gnome.system.proxy mode 2>/dev/null) || exit 3
unquote() { sed -e "s/^'//" -e "s/'\$//"; }
on=0
[ "$mode" = "'manual'" ] && on=1
http_host=$(gsettings get org.gnome.system.proxy.http host 2>/dev/null | unquote)
http_port=$(gsettings get org.gnome.system.proxy.http port 2>/dev/null)
https_host=$(gsettings get org.gnome.system.proxy.https host 2>/dev/null | unquote)
https_port=$(gsettings get org.gnome.system.proxy.https port 2>/dev/null)
http_on=0; [ "$on" = 1 ] && [ -n "$http_host" ] && http_on=1
https_on=0; [ "$on" = 1 ] && [ -n "$https_host" ] && https_on=1
echo "HTTPEnable : $http_on"
[ -n "$http_host" ] && echo "HTTPProxy : $http_host"
echo "HTTPPort : ${http_port:-0}"
echo "HTTPSEnable : $https_on"
[ -n "$https_host" ] && echo "HTTPSProxy : $https_host"
echo "HTTPSPort : ${https_port:-0}"
exit 0
