// The C functions the browser edition's host script calls. Texts come in as
// UTF-8 bytes the host put into the module's memory; every answer is a list
// of byte strings the host reads back with zeq_out_size and zeq_out_data.
// Texts come first in every signature, each as pointer and size, then the
// numbers. No function here keeps a pointer the host gave it.
#include "WebCore.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

CWebCore& Core() {
  static CWebCore core;
  return core;
}

std::vector<std::string>& Out() {
  static std::vector<std::string> out;
  return out;
}

std::string Text(const char* data, int size) {
  return data != nullptr && size > 0 ? std::string(data, static_cast<std::size_t>(size))
                                     : std::string();
}

int Answer(int result, std::vector<std::string> pieces) {
  Out() = std::move(pieces);
  return result;
}

int Message(int result, const CWebMessage& message) {
  return Answer(result, {message.caption, message.text});
}

// Records separated by 0x1E, their fields by 0x1F: characters no XML
// document can hold, so no text of one can split a record.
std::vector<std::vector<std::string>> Records(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  if (text.empty()) return records;
  std::vector<std::string> record(1);
  for (const char c : text) {
    if (c == '\x1e') {
      records.push_back(std::move(record));
      record.assign(1, std::string());
    } else if (c == '\x1f') {
      record.emplace_back();
    } else {
      record.back() += c;
    }
  }
  records.push_back(std::move(record));
  return records;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int zeq_out_count() { return static_cast<int>(Out().size()); }
EMSCRIPTEN_KEEPALIVE const char* zeq_out_data(int i) { return Out().at(i).data(); }
EMSCRIPTEN_KEEPALIVE int zeq_out_size(int i) { return static_cast<int>(Out().at(i).size()); }

EMSCRIPTEN_KEEPALIVE int zeq_text(const char* name, int size) {
  return Answer(1, {WebText(Text(name, size))});
}

EMSCRIPTEN_KEEPALIVE double zeq_bound(int argument) {
  return static_cast<double>(CWebCore::Bound(argument));
}

EMSCRIPTEN_KEEPALIVE int zeq_refuse_oversized(int argument) {
  return Message(0, Core().RefuseOversized(argument));
}

EMSCRIPTEN_KEEPALIVE int zeq_begin(const char* xml, int xmlSize, const char* form, int formSize,
                                   const char* html, int htmlSize, const char* nit, int nitSize) {
  CWebMessage message;
  if (Core().Begin(Text(xml, xmlSize), Text(form, formSize), Text(html, htmlSize),
                   Text(nit, nitSize), message)) {
    return Answer(1, {});
  }
  return Message(0, message);
}

EMSCRIPTEN_KEEPALIVE int zeq_plan(const char* folder, int folderSize, int downloads, int year,
                                  int month, int day, int hour, int minute, int second,
                                  int millisecond) {
  SealMoment moment;
  moment.year = year;
  moment.month = month;
  moment.day = day;
  moment.hour = hour;
  moment.minute = minute;
  moment.second = second;
  moment.millisecond = millisecond;
  CWebPlan plan;
  CWebMessage message;
  if (!Core().Plan(downloads != 0 ? CWebDestination::Downloads : CWebDestination::Folder,
                   Text(folder, folderSize), moment, plan, message)) {
    return Message(0, message);
  }
  std::vector<std::string> pieces = {plan.sealedName, plan.sealedBytes, plan.copyName,
                                     plan.copyBytes};
  for (std::string& step : plan.folders) pieces.push_back(std::move(step));
  return Answer(1, std::move(pieces));
}

EMSCRIPTEN_KEEPALIVE int zeq_finish(int outcome) {
  const CWebOutcome outcomes[] = {CWebOutcome::Written, CWebOutcome::SealedNotCreated,
                                  CWebOutcome::SealedNotWritten, CWebOutcome::CopyNotWritten};
  if (outcome < 0 || outcome > 3) outcome = 1;
  return Message(1, Core().Finish(outcomes[outcome]));
}

EMSCRIPTEN_KEEPALIVE int zeq_save() {
  std::string name, bytes;
  CWebMessage message;
  if (Core().Save(name, bytes, message)) return Answer(1, {name, bytes});
  return Message(0, message);
}

EMSCRIPTEN_KEEPALIVE int zeq_save_done(int written) {
  bool isStatus = false;
  const CWebMessage message = Core().SaveDone(written != 0, isStatus);
  return Message(isStatus ? 1 : 0, message);
}

EMSCRIPTEN_KEEPALIVE int zeq_reopen_check(const char* name, int nameSize, const char* bytes,
                                          int size) {
  std::string document;
  CWebMessage message;
  if (Core().ReopenCheck(Text(name, nameSize), Text(bytes, size), document, message)) {
    return Answer(1, {document});
  }
  return Message(0, message);
}

EMSCRIPTEN_KEEPALIVE int zeq_reopen_fields(const char* records, int size, int parsed) {
  CWebFields fields;
  CWebMessage message;
  if (!Core().ReopenFields(parsed != 0, Records(Text(records, size)), fields, message)) {
    return Message(0, message);
  }
  std::vector<std::string> pieces;
  for (auto& [name, value] : fields) {
    pieces.push_back(name);
    pieces.push_back(value);
  }
  return Answer(1, std::move(pieces));
}

}  // extern "C"
