#include "Reopen.h"

#include "Cp1252.h"
#include "Messages.h"
#include "Naming.h"
#include "Sealing.h"

#include <pugixml.hpp>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Where each element of the declaration document goes in the form page. A
// row's date also gives the row's day, month and year fields. Nothing else
// maps the document to the page.
struct CFieldEntry {
  const char* element;  // element name in the document
  const char* id;       // its ID attribute; nullptr for an element without one
  const char* field;    // the page's field
  bool zeroIsEmpty;     // the page writes "0" for the field left empty
  const char* day = nullptr;
  const char* month = nullptr;
  const char* year = nullptr;
};

const CFieldEntry kFields[] = {
    {"NIT", nullptr, "c2", false},
    {"NOMBRE", nullptr, "c3", false},
    {"CASILLA", "4", "c4", true},
    {"CASILLA", "5", "c5", true, "dia5", "mes5", "anio5"},
    {"CASILLA", "6", "c6", true},
    {"CASILLA", "7", "c7", true, "dia7", "mes7", "anio7"},
    {"CASILLA", "8", "c8", true},
    {"CASILLA", "9", "c9", true, "dia9", "mes9", "anio9"},
    {"CASILLA", "10", "c10", true},
    {"CASILLA", "11", "c11", true},
    {"CASILLA", "12", "c12", true},
};

// `id` null: an element looked up without its ID.
const CFieldEntry* FindEntry(std::string_view element, const std::string* id) {
  for (const CFieldEntry& entry : kFields) {
    if (element != entry.element) continue;
    if (entry.id == nullptr ? id == nullptr : id != nullptr && *id == entry.id) return &entry;
  }
  return nullptr;
}

// A declaration file holds its sealed text and nothing else, so the largest
// the program writes is the largest sealed text; anything bigger was never
// one of its declarations and is not read further.
constexpr std::size_t kMaxFileSize = kSealedTextLimit;

// The most attributes an element of a declaration document carries: the
// page writes one (a box's ID). XML readers compare each attribute with the
// ones before it, so a document with thousands of them on one element would
// take time that grows with their square; such a document is refused first.
constexpr int kMostAttributes = 8;

// A sealed text is printable ASCII without blanks in lines ended by CR LF. A
// file with more than a few other bytes was never one, rather than one that
// was damaged.
bool NeverSealed(std::string_view bytes) {
  std::size_t other = 0;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if ((u <= ' ' || u > '~') && c != '\r' && c != '\n') ++other;
  }
  return other > bytes.size() / 64;
}

// True when no tag of `document` carries more than kMostAttributes
// attributes, counted as the "=" signs outside quotes within the tag. One
// pass over the text; comments and the like are counted as tags, which a
// declaration never holds in numbers that matter.
bool FewAttributes(std::string_view document) {
  bool inTag = false;
  char quote = 0;
  int equals = 0;
  for (const char c : document) {
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (!inTag) {
      if (c == '<') {
        inTag = true;
        equals = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      inTag = false;
    } else if (c == '=' && ++equals > kMostAttributes) {
      return false;
    }
  }
  return true;
}

// A character XML allows in a document.
bool XmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Only characters XML allows, before anything is parsed.
bool OnlyXmlChars(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (!XmlChar(NextCodePoint(text, i))) return false;
  }
  return true;
}

// The parser leaves references as they are written; they are resolved here,
// so that one the document never defined (a DTD is refused) makes it foreign
// rather than text.
bool ResolveReferences(std::string_view raw, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const std::size_t end = raw.find(';', i);
    if (end == std::string_view::npos) return false;
    const std::string_view name = raw.substr(i + 1, end - i - 1);
    i = end;
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name.size() >= 2 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8) return false;
      char32_t c = 0;
      for (const char d : digits) {
        int v = -1;
        if (d >= '0' && d <= '9') v = d - '0';
        if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
        if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
        if (v < 0) return false;
        c = c * (hex ? 16 : 10) + static_cast<char32_t>(v);
      }
      if (!XmlChar(c)) return false;
      AppendUtf8(out, c);
    } else {
      return false;
    }
  }
  return true;
}

// Every text and attribute of the tree has sound references, and no element
// names an attribute twice.
bool SoundTree(const pugi::xml_node& node) {
  std::string scratch;
  for (const pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata && !ResolveReferences(child.value(), scratch)) {
      return false;
    }
    if (child.type() != pugi::node_element) continue;
    std::vector<std::string_view> names;
    for (const pugi::xml_attribute attribute : child.attributes()) {
      for (const std::string_view seen : names) {
        if (seen == attribute.name()) return false;
      }
      names.emplace_back(attribute.name());
      if (!ResolveReferences(attribute.value(), scratch)) return false;
    }
    if (!SoundTree(child)) return false;
  }
  return true;
}

// The text of an element, which must hold no elements.
bool ReadText(const pugi::xml_node& element, std::string& text) {
  text.clear();
  std::string piece;
  for (const pugi::xml_node child : element.children()) {
    switch (child.type()) {
      case pugi::node_pcdata:
        if (!ResolveReferences(child.value(), piece)) return false;
        text += piece;
        break;
      case pugi::node_cdata:
        text += child.value();
        break;
      case pugi::node_element:
        return false;
      default:
        break;
    }
  }
  return true;
}

// The page writes the date of a row without leading zeros until the row's
// date is tested; its fields show day and month in two digits all the same.
std::string TwoDigits(const std::string& part) { return part.size() == 1 ? "0" + part : part; }

bool PutValue(const CFieldEntry& entry, std::string value, CFormFields& fields) {
  if (fields.count(entry.field) != 0) return false;  // an element twice: not the page's document
  if (entry.zeroIsEmpty && value == "0") value.clear();
  if (entry.day != nullptr) {
    std::vector<std::string> parts(1);
    for (const char c : value) {
      if (c == '/') {
        parts.emplace_back();
      } else {
        parts.back() += c;
      }
    }
    const bool date = parts.size() == 3;
    fields[entry.day] = date ? TwoDigits(parts[0]) : std::string();
    fields[entry.month] = date ? TwoDigits(parts[1]) : std::string();
    fields[entry.year] = date ? parts[2] : std::string();
  }
  fields[entry.field] = std::move(value);
  return true;
}

bool ReadBoxes(const pugi::xml_node& boxes, CFormFields& fields) {
  for (const pugi::xml_node box : boxes.children(  )) {
    if (box.type() != pugi::node_element || std::strcmp(box.name(), "CASILLA") != 0) continue;
    const pugi::xml_attribute idAttribute = box.attribute("ID");
    std::string id;
    if (idAttribute && !ResolveReferences(idAttribute.value(), id)) return false;
    const CFieldEntry* entry = FindEntry(box.name(), idAttribute ? &id : nullptr);
    if (entry == nullptr) continue;
    std::string value;
    if (!ReadText(box, value) || !PutValue(*entry, std::move(value), fields)) return false;
  }
  return true;
}

bool IsBlank(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
  }
  return true;
}

}  // namespace

bool ParseDeclarationDocument(std::string_view bytes, CFormFields& fields) {
  const std::string document = Cp1252ToUtf8(bytes);
  if (!FewAttributes(document) || !OnlyXmlChars(document)) return false;

  pugi::xml_document xml;
  // As a fragment, so that text around the root is kept and can be refused.
  const unsigned options = pugi::parse_cdata | pugi::parse_eol | pugi::parse_wconv_attribute |
                           pugi::parse_ws_pcdata | pugi::parse_doctype | pugi::parse_declaration |
                           pugi::parse_fragment;
  if (!xml.load_buffer(document.data(), document.size(), options, pugi::encoding_utf8)) {
    return false;
  }
  // One root, before and after it only blanks, comments and instructions; a
  // declaration brings no definitions of its own.
  pugi::xml_node root;
  for (const pugi::xml_node node : xml.children()) {
    switch (node.type()) {
      case pugi::node_element:
        if (root) return false;
        root = node;
        break;
      case pugi::node_pcdata:
        if (!IsBlank(node.value())) return false;
        break;
      case pugi::node_declaration:
        if (node != xml.first_child()) return false;
        break;
      case pugi::node_comment:
      case pugi::node_pi:
        break;
      default:
        return false;
    }
  }
  if (!root || std::strcmp(root.name(), "FORMULARIO") != 0 || !SoundTree(xml)) return false;

  CFormFields read;
  bool formCode = false;
  bool boxes = false;
  for (const pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    std::string text;
    if (std::strcmp(child.name(), "CODIGO_FORMULARIO") == 0) {
      if (!ReadText(child, text) || text != "8") return false;
      formCode = true;
    } else if (std::strcmp(child.name(), "CASILLAS") == 0) {
      if (!ReadBoxes(child, read)) return false;
      boxes = true;
    } else if (const CFieldEntry* entry = FindEntry(child.name(), nullptr)) {
      if (!ReadText(child, text) || !PutValue(*entry, std::move(text), read)) return false;
    }
  }
  if (!formCode || !boxes || read.count("c2") == 0) return false;
  fields = std::move(read);
  return true;
}

ReopenFault ReadDeclarationBytes(std::string_view bytes, CFormFields& fields,
                                 std::string& detail) {
  if (bytes.empty()) return ReopenFault::Empty;
  if (NeverSealed(bytes)) return ReopenFault::Foreign;
  if (bytes.find('\r') == std::string_view::npos && bytes.find('\n') != std::string_view::npos) {
    return ReopenFault::LineEnds;
  }
  SealReadResult sealed;
  if (!ReadSealedText(bytes, sealed, detail)) return ReopenFault::Damaged;
  if (!ParseDeclarationDocument(sealed.document, fields)) return ReopenFault::Foreign;
  return ReopenFault::None;
}

std::string ShownPath(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
#endif
  return path;
}

bool ReopenDeclaration(IFileLayer& files, const std::string& chosenPath, CReopened& declaration,
                       std::string& error) {
  // A viewable copy names its sealed file: the same path without ".htm".
  bool copyChosen = chosenPath.size() > kCopySuffix.size();
  for (std::size_t i = 0; copyChosen && i < kCopySuffix.size(); ++i) {
    char c = chosenPath[chosenPath.size() - kCopySuffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    copyChosen = c == kCopySuffix[i];
  }
  const std::string path =
      copyChosen ? chosenPath.substr(0, chosenPath.size() - kCopySuffix.size()) : chosenPath;
  const std::string shown = ShownPath(path);

  // Opened without waiting and checked on what was opened: a pipe or a
  // device, even one put in the file's place a moment ago, is refused at once.
  const CFileRead read = files.Read(path, kMaxFileSize);
  switch (read.status) {
    case CFileRead::Status::Read:
      break;
    case CFileRead::Status::Missing:
      error = copyChosen ? Format(Msg::ReopenMissingBesideCopy, shown, ShownPath(chosenPath))
                         : Format(Msg::ReopenMissing, shown);
      return false;
    case CFileRead::Status::NotPlain:
      error = Format(read.kind == CFileRead::Kind::Folder ? Msg::ReopenFolder : Msg::ReopenNotPlain,
                     shown);
      return false;
    case CFileRead::Status::TooLarge:
      error = Format(Msg::ReopenForeign, shown);
      return false;
    case CFileRead::Status::Unreadable:
      error = Format(Msg::ReopenUnreadable, shown);
      return false;
  }

  CFormFields fields;
  std::string detail;
  switch (ReadDeclarationBytes(read.content, fields, detail)) {
    case ReopenFault::None:
      break;
    case ReopenFault::Empty:
      error = Format(Msg::ReopenEmpty, shown);
      return false;
    case ReopenFault::Foreign:
      error = Format(Msg::ReopenForeign, shown);
      return false;
    case ReopenFault::LineEnds:
      error = Format(Msg::ReopenLineEnds, shown);
      return false;
    case ReopenFault::Damaged:
      error = Format(Msg::ReopenDamaged, shown, detail);
      return false;
  }
  declaration.path = path;
  declaration.fields = std::move(fields);
  return true;
}
