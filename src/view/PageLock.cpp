#include "PageLock.h"

#include "PageScript.h"
#include "ResScheme.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>

namespace {
Q_LOGGING_CATEGORY(lcLock, "zeq.lock", QtWarningMsg)

// Sees every request the engine makes for the page, sockets included, and
// lets through only the page's own address.
class CPageRequestGuard final : public QWebEngineUrlRequestInterceptor {
public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    const bool page = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame &&
                      IsFormPageUrl(info.requestUrl());
    if (!page) {
      qCDebug(lcLock, "request refused: %s", qPrintable(info.requestUrl().toString()));
      info.block(true);
    }
  }
};

}  // namespace

void AddEngineSwitches() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // Last, so that they hold over the same switches given by the user.
  // Every connection the engine makes, for any scheme and WebRTC's TCP and
  // TURN included, goes through a proxy, loopback too; the proxy's name, like
  // every other name, resolves to nothing, so no connection is ever opened
  // and no name is ever asked of a resolver. WebRTC may use no UDP that does
  // not go through the proxy, and none can.
  flags += " --proxy-server=zeq-sin-red.invalid:9 --proxy-bypass-list=<-loopback>"
           " --host-resolver-rules=\"MAP * ~NOTFOUND\""
           " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
           " --disable-quic --disable-blink-features=WebTransport"
           " --disable-background-networking --no-pings"
           " --disable-gpu-shader-disk-cache";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void LockPageProfile(QWebEngineProfile& profile) {
  profile.setUrlRequestInterceptor(new CPageRequestGuard(&profile));

  QWebEngineSettings& settings = *profile.settings();
  settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings.setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
  settings.setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  settings.setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
  settings.setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings.setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings.setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
}

QWebEngineScript NoPeerConnectionsScript() {
  QWebEngineScript script;
  script.setName(QStringLiteral("zeq-no-peers"));
  // Peer-to-peer connections and WebTransport are taken from the page and
  // from every frame it makes.
  script.setSourceCode(PageScript(QStringLiteral("no-peers")));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  return script;
}
