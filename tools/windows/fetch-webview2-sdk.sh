#!/usr/bin/env bash
# Fetches the pinned WebView2 SDK (headers and the x64 loader DLL) from NuGet into a cache
# folder outside the clone, through `dotnet restore` of a throw-away project. Prints the folder.
# A second run with the folder in place does nothing.
set -euo pipefail

VERSION=1.0.2903.40
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/corvane"
DEST="$CACHE_ROOT/webview2-sdk-$VERSION"

if [[ -f $DEST/include/WebView2.h && -f $DEST/x64/WebView2Loader.dll ]]; then
  echo "$DEST"
  exit 0
fi

command -v dotnet >/dev/null || { echo "fetch-webview2-sdk: dotnet is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/fetch.csproj" <<PROJECT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>netstandard2.0</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageReference Include="Microsoft.Web.WebView2" Version="[$VERSION]" />
  </ItemGroup>
</Project>
PROJECT
DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
  dotnet restore "$work/fetch.csproj" --packages "$work/packages" >&2

package="$work/packages/microsoft.web.webview2/$VERSION"
native="$package/build/native"
[[ -f $native/include/WebView2.h ]] || { echo "fetch-webview2-sdk: no headers in $package" >&2; exit 1; }

staging="$DEST.partial.$$"
rm -rf "$staging"
mkdir -p "$staging/include" "$staging/x64"
cp "$native/include/"*.h "$staging/include/"
cp "$native/x64/WebView2Loader.dll" "$staging/x64/"
[[ -f $package/LICENSE.txt ]] && cp "$package/LICENSE.txt" "$staging/"
mkdir -p "$CACHE_ROOT"
rm -rf "$DEST"
mv "$staging" "$DEST"
echo "$DEST"
