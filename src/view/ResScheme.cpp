#include "ResScheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {
const char kScheme[] = "res";
const char kPagePath[] = "/131";
const char kPageResource[] = ":/page/zeq57.htm";
// The page is Windows-1252 text; saying so keeps its accents right.
const char kPageType[] = "text/html;charset=windows-1252";
}  // namespace

void RegisterResScheme() {
  QWebEngineUrlScheme scheme(kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  // Local, and without the right to reach other local schemes such as file:.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl FormPageUrl() {
  QUrl url;
  url.setScheme(kScheme);
  url.setPath(kPagePath);
  return url;
}

bool IsFormPageUrl(const QUrl& url) {
  return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == FormPageUrl();
}

CResSchemeHandler::CResSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void CResSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestMethod() != "GET" || !IsFormPageUrl(job->requestUrl())) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QFile page(kPageResource);
  if (!page.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job owns the buffer's life through its parent.
  auto* body = new QBuffer(job);
  body->setData(page.readAll());
  body->open(QIODevice::ReadOnly);
  job->reply(kPageType, body);
}
