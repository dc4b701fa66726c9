#include "PageLock.h"

#include "ResScheme.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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

// Peer-to-peer connections go around every request: the page never gets
// them, in its own window or in any frame it makes.
const char kNoPeerConnections[] = R"((function () {
  'use strict';
  ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCSessionDescription',
   'RTCIceCandidate', 'RTCDataChannel', 'RTCRtpSender', 'RTCRtpReceiver',
   'RTCRtpTransceiver', 'RTCDtlsTransport', 'RTCIceTransport', 'RTCSctpTransport',
   'RTCCertificate', 'RTCEncodedAudioFrame', 'RTCEncodedVideoFrame'].forEach(function (name) {
    try { delete window[name]; } catch (e) {}
  });
})();)";
}  // namespace

void AddEngineSwitches() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  // Last, so that they hold over the same switches given by the user.
  flags += " --force-webrtc-ip-handling-policy=disable_non_proxied_udp"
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

  QWebEngineScript script;
  script.setName(QStringLiteral("zeq-no-peers"));
  script.setSourceCode(QString::fromLatin1(kNoPeerConnections));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  profile.scripts()->insert(script);
}
