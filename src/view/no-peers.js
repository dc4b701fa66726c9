// Connections that go around every request the interceptor sees: peer to
// peer (WebRTC) and WebTransport. Their names are taken from the page's
// window before its scripts run, and from every frame it makes, at once: a
// frame's first empty document gets no script of the program's own, so the
// frames are found when a node is inserted (the insertion event comes before
// the inserting call returns) and when a document is opened again (which
// drops the listeners), here and in every frame.
(function () {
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
})();
