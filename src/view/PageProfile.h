// The one web profile the program's pages are made with: off the record, the
// embedded form page its only address, and the scripts the form needs before
// its own. Made once, by the application, and outliving every page made with
// it.
#pragma once

#include <QList>
#include <QString>
#include <QWebEngineScript>

#include <memory>

class QWebEngineProfile;

class CPageProfile {
public:
  CPageProfile();
  ~CPageProfile();
  CPageProfile(const CPageProfile&) = delete;
  CPageProfile& operator=(const CPageProfile&) = delete;

  QWebEngineProfile* Profile() const { return m_profile.get(); }
  // The key the page's window.external sends with each call.
  const QString& ExternalKey() const { return m_externalKey; }
  // The scripts each page gets before its own, in their order. They are the
  // page's own and not the profile's: the engine hands a profile's scripts
  // to a page's process only the first time it starts.
  const QList<QWebEngineScript>& Scripts() const { return m_scripts; }

private:
  std::unique_ptr<QWebEngineProfile> m_profile;
  QString m_externalKey;
  QList<QWebEngineScript> m_scripts;
};
