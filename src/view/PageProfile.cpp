#include "PageProfile.h"

#include "ExternalBridge.h"
#include "GestureGuard.h"
#include "PageLock.h"
#include "PageScript.h"
#include "ResScheme.h"

#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {
// A script that runs before any of the page's scripts, by default in the
// page's own world.
QWebEngineScript DocumentScript(const QString& name, const QString& source,
                                quint32 world = QWebEngineScript::MainWorld) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(false);
  return script;
}
}  // namespace

CPageProfile::CPageProfile()
    // Off the record: the program leaves no cache or cookies on disk.
    : m_profile(std::make_unique<QWebEngineProfile>()), m_externalKey(NewExternalKey()) {
  m_profile->installUrlSchemeHandler("res", new CResSchemeHandler(m_profile.get()));
  LockPageProfile(*m_profile);
  m_scripts << NoPeerConnectionsScript();
  m_scripts << DocumentScript(QStringLiteral("zeq-gesture-guard"), GestureGuardScript());

  // The page asks for Verdana, which Linux lacks; the engine then falls back
  // to its standard family, a serif. A wide sans-serif face keeps the form's
  // look and its measures.
  for (const auto family : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont})
    m_profile->settings()->setFontFamily(family, QStringLiteral("DejaVu Sans"));
  // The entry fields' Arial is Liberation Sans, whose measures are Arial's.
  m_scripts << DocumentScript(QStringLiteral("zeq-arial"), PageScript(QStringLiteral("arial-face")),
                              QWebEngineScript::ApplicationWorld);

  // window.external must exist before the page's first script runs.
  m_scripts << DocumentScript(QStringLiteral("zeq-external"), ExternalScriptSource(m_externalKey));
  m_scripts << DocumentScript(QStringLiteral("zeq-top"), PageScript(QStringLiteral("scroll-top")));
}

CPageProfile::~CPageProfile() = default;
