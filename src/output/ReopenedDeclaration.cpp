/*
 * Hands the chosen path to the core's reopen step as UTF-8 and returns its result as Qt strings.
 */
#include "ReopenedDeclaration.h"

#include "QtText.h"
#include "Reopen.h"
#include "SystemFiles.h"

bool ReadDeclarationFile(const QString& chosenPath, CReopenedDeclaration& declaration,
                         QString& error) {
  CSystemFiles files;
  CReopened read;
  std::string why;
  if (!ReopenDeclaration(files, ToUtf8(chosenPath), read, why)) {
    error = FromUtf8(why);
    return false;
  }
  // Both members are set only after success; QMap::insert keeps the last value of a repeated name.
  QMap<QString, QString> fields;
  for (const auto& [name, value] : read.fields) fields.insert(FromUtf8(name), FromUtf8(value));
  declaration.path = FromUtf8(read.path);
  declaration.fields = std::move(fields);
  return true;
}
