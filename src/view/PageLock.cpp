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

// Connections that go around every request the interceptor sees: peer to
// peer (WebRTC) and WebTransport. Their names are taken from the page's
// window before its scripts run, and from every frame it makes, at once: a
// frame's first empty document gets no script of the program's own, so the
// frames are found when a node is inserted (the insertion event comes before
// the inserting call returns) and when a document is opened again (which
// drops the listeners), here and in every frame.
const char kNoPeerConnections[] = R"((function () {
  'use strict';
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCSessionDescription',
               'RTCIceCandidate', 'RTCDataChannel', 'RTCRtpSender', 'RTCRtpReceiver',
               'RTCRtpTransceiver', 'RTCDtlsTransport', 'RTCIceTransport', 'RTCSctpTransport',
               'RTCCertificate', 'RTCEncodedAudioFrame', 'RTCEncodedVideoFrame',
               'WebTransport', 'WebTransportError'];
  var apply = Reflect.apply;
  var create = Object.create;
  var defineProperty = Object.defineProperty;
  var frameCount = Object.getOwnPropertyDescriptor(window, 'length').get;
  var listen = EventTarget.prototype.addEventListener;

  function scrub(w) {
    for (var i = 0; i < names.length; ++i) {
      try { delete w[names[i]]; } catch (e) {}
    }
  }
  // Every frame below `w`, however deep, loses the names and is watched.
  function scrubFrames(w) {
    var count = 0;
    try { count = apply(frameCount, w, []); } catch (e) { return; }
    for (var i = 0; i < count; ++i) {
      try {
        var child = w[i];
        scrub(child);
        guard(child);
        scrubFrames(child);
      } catch (e) {}
    }
  }
  function everywhere() { scrubFrames(window); }
  // open, write and writeln of `w`'s documents: an opened document drops
  // the window's listeners, so they are put back, and its frames scrubbed.
  function reopening(original) {
    return function () {
      try {
        return apply(original, this, arguments);
      } finally {
        try { apply(listen, this.defaultView, ['DOMNodeInserted', everywhere, true]); } catch (e) {}
        everywhere();
      }
    };
  }
  // The same listener twice is one; a method replaced once stays, fixed.
  var reopeners = ['open', 'write', 'writeln'];
  function guard(w) {
    apply(listen, w, ['DOMNodeInserted', everywhere, true]);
    var proto = w.Document.prototype;
    for (var i = 0; i < reopeners.length; ++i) {
      var descriptor = create(null);
      descriptor.value = reopening(proto[reopeners[i]]);
      descriptor.writable = false;
      descriptor.configurable = false;
      try { defineProperty(proto, reopeners[i], descriptor); } catch (e) {}
    }
  }
  scrub(window);
  guard(window);
})();)";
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

  QWebEngineScript script;
  script.setName(QStringLiteral("zeq-no-peers"));
  script.setSourceCode(QString::fromLatin1(kNoPeerConnections));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  profile.scripts()->insert(script);
}
