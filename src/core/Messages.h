// Every text the program shows about a declaration, by identifier: each host
// takes its captions and messages from here, in UTF-8, and converts them to
// its own strings only to show them. A "%1" or "%2" in a text stands for a
// value given when it is shown (Format).
#pragma once

#include <string>
#include <string_view>

enum class Msg {
  // Captions of the message boxes.
  CaptionFolder,   // "Zadevadizi57"
  CaptionRequest,  // "Zedovazive ZEQ-57", also of the reopening's messages
  CaptionCopy,     // "ZEQ-57"
  CaptionSave,     // "Zedovazive 57"

  // The generate request and Save.
  FolderMissing,
  FileNotCreated,
  FileNotWritten,
  CopyNotWritten,
  Success,  // %1: the sealed file's path
  CopySaved,  // %1: the copy's path; a status note
  NothingToSave,
  BadNit,
  BadFormNumber,
  NitTooLong,
  FormNumberTooLong,
  PathTooLong,
  EmptyDocument,
  TooLarge,
  SnapshotTooLarge,
  NotSealed,

  // Reopening a declaration; %1 is the sealed file's path as shown.
  ReopenMissing,
  ReopenMissingBesideCopy,  // %2: the chosen copy
  ReopenFolder,
  ReopenNotPlain,
  ReopenUnreadable,
  ReopenEmpty,
  ReopenDamaged,  // %2: the reader's detail
  ReopenLineEnds,
  ReopenForeign,

  // The sealing tool, zeq57-seal.
  ToolUsage,
  ToolError,          // %1: what went wrong
  ToolEmptyDocument,  // %1: the document
  ToolTooLarge,       // %1: the document, %2: its sealed length, %3: the limit
  ToolNotSealed,      // %1: the document
  ToolSealed,         // %1: the document, %2: the sealed file, %3: its length
  ToolFileEmpty,      // %1: the file
  ToolVerified,       // %1: the file
  ToolStampChecksum,  // %1
  ToolDocumentChecksum,  // %1
  ToolDocumentFollows,   // %1: its length in bytes
  ToolNoMemory,
  ToolMissing,        // %1: the file
  ToolNotAFile,       // %1: the file, %2: what it is (one of the four below)
  ToolKindFolder,
  ToolKindPipe,
  ToolKindSocket,
  ToolKindDevice,
  ToolKindSpecial,
  ToolFileTooLarge,   // %1: the file, %2: the limit in MiB
  ToolUnreadable,     // %1: the file, %2: the system's reason
  ToolNotCreated,     // %1: the file, %2: the system's reason
  ToolNotWritten,     // %1: the file, %2: the system's reason

  // The program's own words around the form.
  DocumentUntitled,  // the title of a form not yet opened from a file
  AboutCaption,
  AboutName,
  AboutSecond,
  PageClosed,  // the page's process ended and a fresh form replaced it
};

// The text of `id`, placeholders included.
std::string_view MessageText(Msg id);

// The text of `id` with "%1", "%2" and "%3" replaced, in one pass, by the
// values: a value that holds "%2" itself is never replaced again.
std::string Format(Msg id, std::string_view first = {}, std::string_view second = {},
                   std::string_view third = {});

// A message as a host shows it: a caption and a text.
struct CShown {
  std::string caption;
  std::string text;
  bool operator==(const CShown& o) const { return caption == o.caption && text == o.text; }
};
