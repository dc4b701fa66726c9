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

// Messages go out as caption and text, one pair after another.
void Append(std::vector<std::string>& out, const CShown& shown) {
  out.push_back(shown.caption);
  out.push_back(shown.text);
}

int Messages(int result, const std::vector<CShown>& messages) {
  std::vector<std::string> out;
  for (const CShown& shown : messages) Append(out, shown);
  return Answer(result, std::move(out));
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int zeq_out_count() { return static_cast<int>(Out().size()); }
// An index past the answer reads as an empty piece, never as a fault.
EMSCRIPTEN_KEEPALIVE const char* zeq_out_data(int i) {
  return i >= 0 && i < zeq_out_count() ? Out()[i].data() : "";
}
EMSCRIPTEN_KEEPALIVE int zeq_out_size(int i) {
  return i >= 0 && i < zeq_out_count() ? static_cast<int>(Out()[i].size()) : 0;
}

EMSCRIPTEN_KEEPALIVE int zeq_text(const char* name, int size) {
  return Answer(1, {WebText(Text(name, size))});
}

EMSCRIPTEN_KEEPALIVE double zeq_bound(int argument) {
  return static_cast<double>(CWebCore::Bound(argument));
}

EMSCRIPTEN_KEEPALIVE int zeq_refuse_oversized(int argument) {
  return Messages(0, {CWebCore::RefuseOversized(argument)});
}

// 1: ask for the destination; 0: the refusal.
EMSCRIPTEN_KEEPALIVE int zeq_begin(const char* xml, int xmlSize, const char* form, int formSize,
                                   const char* html, int htmlSize, const char* nit, int nitSize) {
  CRequestTexts texts{Text(xml, xmlSize), Text(form, formSize), Text(html, htmlSize),
                      Text(nit, nitSize)};
  CShown refusal;
  if (Core().Begin(std::move(texts), refusal)) return Answer(1, {});
  return Messages(0, {refusal});
}

// 1: the sealed file's name and bytes, "1" or "0" for whether the copy is
// written, its name and bytes, then the folders to make; 0: the refusal.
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
  CShown refusal;
  if (!Core().Plan(downloads != 0 ? CWebDestination::Downloads : CWebDestination::Folder,
                   Text(folder, folderSize), moment, plan, refusal)) {
    return Messages(0, {refusal});
  }
  std::vector<std::string> out = {plan.sealedName, plan.sealed, plan.writeCopy ? "1" : "0",
                                  plan.copyName, plan.copy};
  for (std::string& step : plan.folders) out.push_back(std::move(step));
  return Answer(1, std::move(out));
}

// How the files went (0 written, 1 not created, 2 not written, for the
// sealed file and the copy): the messages to show, in order.
EMSCRIPTEN_KEEPALIVE int zeq_finish(int sealed, int copy) {
  const auto result = [](int code) {
    return code == 0 ? ReplaceResult::Written
                     : code == 2 ? ReplaceResult::NotWritten : ReplaceResult::NotCreated;
  };
  return Messages(1, Core().Finish(result(sealed), result(copy)));
}

// 1: the messages first, then the copy's name and bytes; 0: messages only.
EMSCRIPTEN_KEEPALIVE int zeq_save() {
  std::vector<CShown> messages;
  std::string name, bytes;
  const bool write = Core().BeginSave(messages, name, bytes);
  std::vector<std::string> out;
  for (const CShown& shown : messages) Append(out, shown);
  if (write) {
    out.push_back(std::move(name));
    out.push_back(std::move(bytes));
  }
  return Answer(write ? 1 : 0, std::move(out));
}

// 1: a status note (caption empty); 0: a message.
EMSCRIPTEN_KEEPALIVE int zeq_save_done(int written) {
  bool status = false;
  const CShown shown = Core().FinishSave(written != 0, status);
  return Messages(status ? 1 : 0, {shown});
}

EMSCRIPTEN_KEEPALIVE double zeq_reopen_limit() {
  return static_cast<double>(CWebCore::ReopenLimit());
}

// 1: field names and values, one after another; 0: the refusal.
EMSCRIPTEN_KEEPALIVE int zeq_reopen(const char* name, int nameSize, const char* bytes, int size) {
  CFormFields fields;
  CShown refusal;
  if (!Core().Reopen(Text(name, nameSize), Text(bytes, size), fields, refusal)) {
    return Messages(0, {refusal});
  }
  std::vector<std::string> out;
  for (auto& [field, value] : fields) {
    out.push_back(field);
    out.push_back(value);
  }
  return Answer(1, std::move(out));
}

}  // extern "C"
